/*
 * Feeds hand-built binary object graphs to ObjectSerilazer::Deserialize<CharactersToLoad> and
 * checks which patient list, or which PayloadError, comes back. PatientList writes the common
 * frame of root, list and items array, and a callback from the test appends the elements and the
 * closing End. Tests of valid graphs read the fields and compare text addresses; tests of broken
 * ones go through DecodeError, mostly by way of ExpectError, which also pins the byte offset.
 * Those offsets are read from the builder as the payload is written, or counted by hand from the
 * 17-byte header.
 */
#include "PayloadBuilder.h"
#include "records/ObjectSerilazer.h"

#include <gtest/gtest.h>
#include <string>

namespace orvane {
namespace {

using test::PayloadBuilder;
using R = NrbfRecordType;

// Decodes as a patient list and returns the error; fails the test when decoding succeeds.
PayloadError DecodeError(const PayloadBuilder& payload) {
    try {
        ObjectSerilazer::Deserialize<CharactersToLoad>(payload.bytes);
    } catch (const PayloadError& error) {
        return error;
    }
    // A fatal gtest assertion can't be used here, since it returns void; the failure is recorded
    // and an empty error handed back so the caller can carry on.
    ADD_FAILURE() << "the payload decoded";
    return PayloadError("");
}

void ExpectError(const PayloadBuilder& payload, std::size_t offset, std::string_view fragment) {
    const PayloadError error = DecodeError(payload);
    EXPECT_EQ(error.Offset(), offset) << error.what();
    EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
}

// Root (id 1) with its list (id 3) and items array (id 4) of `length`, written with untyped
// members as a formatter may; `items` writes the elements and anything after them.
PayloadBuilder PatientList(std::int32_t size, std::int32_t length,
                           const std::function<void(PayloadBuilder&)>& items) {
    // The callback must fill `length` slots before anything else, because the records after the
    // array header are taken as its elements. Ids 1 to 4 are spent here, so callers number their
    // objects from 5.
    PayloadBuilder payload;
    payload.Header().Library(2).ClassWithMembers(1, "CharactersToLoad", {"_patients"}, 2).Reference(3);
    // Without member types in the class record, each value has to be a complete record of its own,
    // hence PrimitiveInt32 for the size and version rather than a bare Int32.
    payload.SystemClassWithMembers(3, test::kPatientListClass, {"_items", "_size", "_version"})
        .Reference(4)
        .PrimitiveInt32(size)
        .PrimitiveInt32(0);
    payload.ObjectArray(4, length);
    items(payload);
    return payload;
}

// The name becomes a string object with id + 1000, so patient 5 also takes up id 1005; the other
// two texts are null.
PayloadBuilder& Patient(PayloadBuilder& payload, std::int32_t id, std::string_view name) {
    payload.ClassWithMembers(id, "CharacterToLoad", {"patientName", "modelName", "clothingOptions"}, 2);
    return payload.StringObject(id + 1000, name).Null().Null();
}

TEST(NrbfDecoderTest, UntypedMembersAndBackwardAndForwardReferencesBind) {
    const auto payload = PatientList(3, 3, [](PayloadBuilder& p) {
        Patient(p, 5, "Inline"); // an element written in place
        // Slot 1 points forward to an object written after the array is full, slot 2 back to the
        // patient written in slot 0.
        p.Reference(6).Reference(5);
        Patient(p, 6, "Later");
        p.End();
    });
    const auto characters = ObjectSerilazer::Deserialize<CharactersToLoad>(payload.bytes);
    const CharacterList& list = *characters->GetPatients();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->patientName, "Inline");
    EXPECT_EQ(list[1]->patientName, "Later");
    EXPECT_EQ(list[2], list[0]);
}

// `_size` is 1 while the array has 3 slots, as in a .NET list whose capacity exceeds its count.
TEST(NrbfDecoderTest, ElementsBeyondTheSizeAreNotPartOfTheList) {
    const auto payload = PatientList(1, 3, [](PayloadBuilder& p) {
        p.Reference(5).Reference(6).Reference(7); // 6 and 7 are never defined: spare capacity is not read
        Patient(p, 5, "Only");
        p.End();
    });
    const auto list = ObjectSerilazer::Deserialize<CharactersToLoad>(payload.bytes)->GetPatients();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front()->patientName, "Only");
}

TEST(NrbfDecoderTest, StringReferencesResolveInEitherDirection) {
    const std::string longName(300, 'x'); // a two-byte length prefix
    const auto payload = PatientList(1, 1, [&](PayloadBuilder& p) {
        p.Reference(5);
        p.ClassWithMembers(5, "CharacterToLoad", {"patientName", "modelName", "clothingOptions"}, 2);
        // Patient 5 gets its three texts in member order: patientName waits for string 20,
        // modelName defines string 21 on the spot, and clothingOptions points back at it.
        p.Reference(20).StringObject(21, longName).Reference(21); // forward, in place, backward
        p.StringObject(20, "Written later").End();
    });
    const auto list = ObjectSerilazer::Deserialize<CharactersToLoad>(payload.bytes)->GetPatients();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front()->patientName, "Written later");
    EXPECT_EQ(list->front()->modelName, longName);
    EXPECT_EQ(list->front()->clothingOptions, longName);
}

TEST(NrbfDecoderTest, StringReferencesToNothingOrToObjectsFail) {
    struct Case {
        const char* name;
        std::int32_t target;
        std::string_view fragment;
    };
    // Id 3 is the list, already written when the reference is read; id 6 is a patient that follows
    // it. Both must give the same message, whichever order the records come in.
    for (const Case& c : {Case{"never defined", 30, "object id 30, which is never defined"},
                          Case{"an object, defined earlier", 3, "member 'patientName' holds no string"},
                          Case{"an object, defined later", 6, "member 'patientName' holds no string"}}) {
        SCOPED_TRACE(c.name);
        std::size_t reference = 0;
        const auto payload = PatientList(1, 1, [&](PayloadBuilder& p) {
            p.Reference(5);
            p.ClassWithMembers(5, "CharacterToLoad", {"patientName", "modelName", "clothingOptions"}, 2);
            // The error is expected at the referring record, not at the target, which in the first
            // case doesn't exist at all.
            reference = p.Offset();
            p.Reference(c.target).Null().Null();
            Patient(p, 6, "Other").End();
        });
        ExpectError(payload, reference, c.fragment);
    }
}

TEST(NrbfDecoderTest, StructuralErrorsNameTheirOffset) {
    {
        SCOPED_TRACE("duplicate id");
        std::size_t second = 0;
        const auto payload = PatientList(1, 1, [&](PayloadBuilder& p) {
            p.Reference(5);
            Patient(p, 5, "A");
            // The second patient repeats string id 1005 as well, but its class record comes first,
            // so the error must name id 5 at that record.
            second = p.Offset();
            Patient(p, 5, "B");
            p.End();
        });
        ExpectError(payload, second, "object id 5 is defined twice");
    }
    {
        SCOPED_TRACE("reference never defined");
        std::size_t reference = 0;
        // Size 1 puts this slot inside the list, so the dangling reference is an error here,
        // unlike one in spare capacity.
        const auto payload = PatientList(1, 1, [&](PayloadBuilder& p) {
            reference = p.Offset();
            p.Reference(9).End();
        });
        ExpectError(payload, reference, "object id 9, which is never defined");
    }
    {
        SCOPED_TRACE("size beyond the array");
        DecodeError(PatientList(2, 1, [](PayloadBuilder& p) { p.Null().End(); }));
    }
    {
        SCOPED_TRACE("null run overruns the array");
        std::size_t run = 0;
        // The size is 0, so the list itself would be empty; a run of 4 nulls in 3 slots must fail
        // all the same.
        const auto payload = PatientList(0, 3, [&](PayloadBuilder& p) {
            run = p.Offset();
            p.Record(R::ObjectNullMultiple256).Byte(4).End();
        });
        ExpectError(payload, run, "null run of 4 overruns the array");
    }
    {
        SCOPED_TRACE("unknown class of the record library");
        PayloadBuilder payload;
        payload.Header().Library(2);
        const std::size_t at = payload.Offset();
        payload.ClassWithMembers(1, "Intruder", {}, 2).End();
        ExpectError(payload, at, "'Intruder' is not a record class");
    }
    {
        SCOPED_TRACE("class of another library");
        PayloadBuilder payload;
        // The class name is the right one and only the library differs, so a match on the name
        // alone would let this through. The error belongs to the class record, not to the library
        // record before it.
        payload.Header().Library(2, "Evil, Version=1.0.0.0");
        const std::size_t at = payload.Offset();
        payload.ClassWithMembers(1, "CharactersToLoad", {}, 2).End();
        ExpectError(payload, at, "library 'Evil'");
    }
    {
        SCOPED_TRACE("wrong record kind");
        PayloadBuilder payload;
        payload.Header();
        // A null run has meaning only among array elements; here it stands at the top level,
        // directly after the 17 header bytes.
        payload.Record(NrbfRecordType::ObjectNullMultiple).Int32(3).End();
        ExpectError(payload, 17, "unexpected record type 14");
    }
    {
        SCOPED_TRACE("member of the wrong kind");
        const auto payload = PatientList(1, 1, [](PayloadBuilder& p) {
            p.Reference(5);
            p.ClassWithMembers(5, "CharacterToLoad", {"patientName", "modelName", "clothingOptions"}, 2);
            p.PrimitiveInt32(7).Null().Null().End();
        });
        DecodeError(payload);
    }
    {
        SCOPED_TRACE("missing member");
        PayloadBuilder payload;
        payload.Header().Library(2);
        const std::size_t at = payload.Offset();
        // Member names must match exactly: "patients" lacks the leading underscore.
        payload.ClassWithMembers(1, "CharactersToLoad", {"patients"}, 2).Null().End();
        ExpectError(payload, at, "has no member '_patients'");
    }
    {
        SCOPED_TRACE("root never defined");
        PayloadBuilder payload;
        payload.Header(8).Library(2).End();
        // Offset 1 is the root id inside the header, just past the record type byte.
        ExpectError(payload, 1, "root object id 8 is never defined");
    }
}

TEST(NrbfDecoderTest, CountsAreCheckedBeforeAnythingIsSizedByThem) {
    PayloadBuilder members;
    // The class record is written field by field so that it can stop right after a member count
    // that no names follow.
    members.Header().Library(2).Record(R::ClassWithMembers).Int32(1).String("CharactersToLoad");
    const std::size_t count = members.Offset();
    members.Int32(0x7FFFFFFF);
    ExpectError(members, count, "member count 2147483647 is more than");

    PayloadBuilder string;
    string.Header()
        .Record(R::BinaryObjectString)
        .Int32(1)
        .Byte(0xFF)
        .Byte(0xFF)
        .Byte(0xFF)
        .Byte(0xFF)
        .Byte(0x07);
    // The five length bytes carry seven bits each, low bits first, and make 0x7FFFFFFF. They start
    // at 17 + 1 (record type) + 4 (id) = 22.
    ExpectError(string, 22, "runs past the end");

    PayloadBuilder array;
    // The null run matches the declared length, so these few bytes describe a consistent array of
    // two billion slots; only a limit on the length can refuse it.
    array.Header().ObjectArray(1, 0x7FFFFFFF).Record(R::ObjectNullMultiple).Int32(0x7FFFFFFF).End();
    ExpectError(array, 22, "array longer than");

    PayloadBuilder primitives;
    primitives.Header().Record(R::ArraySinglePrimitive).Int32(1).Int32(1000000).Byte(8).End();
    // The header, record type, id, length and element type take 17 + 1 + 4 + 4 + 1 = 27 bytes, so
    // the error points to where the million elements should begin.
    ExpectError(primitives, 27, "runs past the end");

    PayloadBuilder rank;
    rank.Header().Record(R::BinaryArray).Int32(1).Byte(2).Int32(1 << 30);
    // The rank follows the id and the array kind byte: 17 + 1 + 4 + 1 = 23.
    ExpectError(rank, 23, "array rank");
}

TEST(NrbfDecoderTest, DeepNestingNeitherRecursesNorOverflows) {
    PayloadBuilder payload;
    payload.Header();
    constexpr int kDepth = 200000;
    // Each array has one slot, filled by the next array, so all 200,000 are open at once until the
    // Null below fills the innermost. A decoder that called itself per level would risk running
    // out of stack.
    for (int id = 1; id <= kDepth; ++id)
        payload.ObjectArray(id, 1);
    payload.Null().End();
    ExpectError(payload, 1, "expected CharactersToLoad, found an array");
}

// Each step from root to list to patient expects a certain class, so a reference back up the graph
// meets the wrong one instead of looping.
TEST(NrbfDecoderTest, CyclesEndInAClassMismatch) {
    PayloadBuilder selfList;
    selfList.Header().Library(2).ClassWithMembers(1, "CharactersToLoad", {"_patients"}, 2);
    const std::size_t reference = selfList.Offset();
    selfList.Reference(1).End();
    ExpectError(selfList, reference, "expected the patient list, found class 'CharactersToLoad'");

    const auto itemsAreTheList = PatientList(1, 1, [](PayloadBuilder& p) { p.Reference(3).End(); });
    DecodeError(itemsAreTheList);
}

TEST(NrbfDecoderTest, TextsThePayloadSharesDecodeToOneText) {
    const auto payload = PatientList(3, 3, [](PayloadBuilder& p) {
        p.Reference(5).Reference(6).Reference(7);
        p.ClassWithMembers(5, "CharacterToLoad", {"patientName", "modelName", "clothingOptions"}, 2);
        p.Reference(20).StringObject(21, "Shared").Reference(21); // forward, in place, backward
        // ClassWithId gives the new object's id, then the id of the object whose class layout it
        // reuses. Patient 6 thus has members in patient 5's order: texts 21, 21 and 20.
        p.Record(R::ClassWithId).Int32(6).Int32(5).Reference(21).Reference(21).Reference(20);
        p.Record(R::ClassWithId).Int32(7).Int32(5).Reference(20).StringObject(22, "Shared").Null();
        p.StringObject(20, "Later").End();
    });
    const auto list = ObjectSerilazer::Deserialize<CharactersToLoad>(payload.bytes)->GetPatients();
    ASSERT_EQ(list->size(), 3u);
    const CharacterToLoad &first = *(*list)[0], &second = *(*list)[1], &third = *(*list)[2];
    EXPECT_EQ(first.modelName, "Shared");
    // Comparing addresses shows that the text is shared; equal contents would pass even if every
    // field had its own copy.
    EXPECT_EQ(&*first.modelName, &*first.clothingOptions);
    EXPECT_EQ(&*first.modelName, &*second.patientName);
    EXPECT_EQ(&*first.modelName, &*second.modelName);
    EXPECT_EQ(first.patientName, "Later");
    EXPECT_EQ(&*first.patientName, &*second.clothingOptions);
    EXPECT_EQ(&*first.patientName, &*third.patientName);
    // An equal text of another string record is a text of its own, as in .NET.
    EXPECT_EQ(third.modelName, "Shared");
    EXPECT_NE(&*third.modelName, &*first.modelName);
}

TEST(NrbfDecoderTest, InvalidUtf8FailsAtItsFirstBadByte) {
    const std::string longText = std::string(200, 'a') + "\xC3"; // a two-byte length prefix
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t badAt; // within the text
    };
    // The first text is split because \xFFB would be read as one hex escape. For a sequence of
    // several bytes the expected position is its lead byte, even where a later byte makes it
    // invalid, as in F4 90.
    for (const Case& c : {Case{"stray byte",
                               "A\xFF"
                               "B",
                               1},
                          Case{"cut short at the end", "abcdefgh\xC3", 8},
                          Case{"surrogate", "A\xED\xA0\x80", 1}, Case{"overlong", "AB\xC1\x81", 2},
                          Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", 0}, Case{"long text", longText, 200}}) {
        SCOPED_TRACE(c.name);
        for (const bool held : {true, false}) {
            SCOPED_TRACE(held ? "a patient's name" : "a string no record holds");
            std::size_t bad = 0;
            const auto badString = [&](PayloadBuilder& p, std::int32_t id) {
                // Record type and id take 5 bytes, then the length prefix takes one byte below 128
                // and two from there on. For "A\xFF" "B" the bad byte is at 5 + 1 + 1 = 7 from the
                // record's start.
                bad = p.Offset() + 5 + (c.text.size() < 128 ? 1 : 2) + c.badAt;
                p.StringObject(id, c.text);
            };
            const auto payload = PatientList(1, 1, [&](PayloadBuilder& p) {
                p.Reference(5);
                p.ClassWithMembers(5, "CharacterToLoad", {"patientName", "modelName", "clothingOptions"}, 2);
                if (held)
                    badString(p, 6);
                else
                    p.StringObject(6, "Ann");
                p.Null().Null();
                // String 7 stands after the finished patient and nothing refers to it, so its text
                // has to be checked even though no field needs it.
                if (!held)
                    badString(p, 7);
                p.End();
            });
            ExpectError(payload, bad, "invalid UTF-8");
        }
    }
    PayloadBuilder className;
    className.Header().Library(2);
    // Record type, id and a one-byte length prefix precede the class name; the bad byte then
    // follows the four letters of "Char".
    const std::size_t name = className.Offset() + 1 + 4 + 1;
    className.ClassWithMembers(1, "Char\xFF", {}, 2).End();
    ExpectError(className, name + 4, "invalid UTF-8");
}

TEST(NrbfDecoderTest, SystemClassesTheDecoderDoesNotKnowFailWhereverTheyStand) {
    // Each writes a class record and returns its offset.
    const struct {
        const char* name;
        std::function<std::size_t(PayloadBuilder&)> write;
    } cases[] = {
        {"untyped",
         [](PayloadBuilder& p) {
             const std::size_t at = p.Offset();
             p.SystemClassWithMembers(30, "System.Nonexistent", {});
             return at;
         }},
        {"a list of another element type",
         [](PayloadBuilder& p) {
             const std::size_t at = p.Offset();
             p.SystemClassWithMembers(30, "System.Collections.Generic.List`1[[System.String, mscorlib]]", {});
             return at;
         }},
        {"typed",
         [](PayloadBuilder& p) {
             const std::size_t at = p.Offset();
             p.Record(R::SystemClassWithMembersAndTypes).Int32(30).String("System.Nonexistent").Int32(0);
             return at;
         }},
        {"of the system library named by a library record",
         [](PayloadBuilder& p) {
             // The library record comes first, and the offset is taken after it, since the error
             // is expected at the class record.
             p.Library(31, "mscorlib, Version=4.0.0.0");
             const std::size_t at = p.Offset();
             p.ClassWithMembers(30, "System.Nonexistent", {}, 31);
             return at;
         }},
    };
    for (const auto& c : cases) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(c.name) +
                         (held ? ", held by a member the record ignores" : ", unreached"));
            std::size_t at = 0;
            const auto payload = PatientList(1, 1, [&](PayloadBuilder& p) {
                p.Reference(5);
                if (held) {
                    // The record has no use for the fourth member, `extra`, yet an unknown class
                    // in it must still fail the payload.
                    p.ClassWithMembers(5, "CharacterToLoad",
                                       {"patientName", "modelName", "clothingOptions", "extra"}, 2);
                    p.Null().Null().Null();
                    at = c.write(p);
                } else {
                    Patient(p, 5, "Ann");
                    at = c.write(p);
                }
                p.End();
            });
            ExpectError(payload, at, "is not a system class the decoder knows");
        }
    }
}

} // namespace
} // namespace orvane
