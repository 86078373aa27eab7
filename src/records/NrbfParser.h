#pragma once

#include "records/NrbfGraph.h"
#include "records/NrbfReader.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

// Reads a whole binary object payload (MS-NRBF, as a .NET binary formatter writes data) into an
// NrbfGraph: the header, libraries, the four class record kinds and class with id, strings,
// primitive-typed members, binary arrays and the three single-dimension arrays, member
// references, the three null records and the message end. Bytes after the message end are
// ignored.
//
// Safe for hostile input: nested records are read with an explicit stack (no recursion the
// payload can drive), every count is checked against the remaining bytes before anything is
// sized by it, null runs are kept as runs, and arrays longer than kMaxArrayLength are refused.
// Errors throw PayloadError with the byte offset.
namespace orvane {

class NrbfParser {
public:
    static constexpr std::uint32_t kMaxArrayLength = 1u << 20;

    // The graph's tables take their memory from `memory`, which must outlive the graph.
    static NrbfGraph Parse(std::span<const std::uint8_t> payload, std::pmr::memory_resource* memory);

private:
    // An object whose members or elements are still being read.
    // Values of a top-level instance go straight to their slots in the graph; those of nested
    // objects and of arrays gather on the scratch stack and move to the graph when complete.
    struct Frame {
        std::uint32_t object;
        std::uint32_t nextMember; // instances: index of the member read next
        std::uint32_t remaining;  // members or elements still to read
        std::uint32_t start;      // first slot: in the graph's values when direct, else in scratch
        bool direct;
    };

    NrbfParser(std::span<const std::uint8_t> payload, std::pmr::memory_resource* memory);

    void ReadHeader();
    void ReadBody();
    // Reads the object record of `type` that starts at `offset`; returns its object index. An
    // object with members or record elements is left on the frame stack.
    std::uint32_t ReadObjectRecord(NrbfRecordType type, std::uint32_t offset);
    std::uint32_t ReadClassRecord(NrbfRecordType type, std::uint32_t offset);
    std::uint32_t ReadClassWithId(std::uint32_t offset);
    std::uint32_t ReadBinaryArray(std::uint32_t offset);
    std::uint32_t ReadSingleArray(NrbfRecordType type, std::uint32_t offset);
    std::uint32_t AddArray(std::int32_t id, std::uint32_t offset, std::uint32_t length,
                           NrbfBinaryType elementType, NrbfPrimitiveType primitive);
    void ReadLibrary(std::uint32_t offset);
    NrbfGraph::Value ReadStringRecord(std::uint32_t offset);
    std::string_view ReadAdditionalInfo(NrbfBinaryType type, NrbfPrimitiveType& primitive);
    std::uint32_t AddObject(NrbfGraph::Object::Kind kind, std::int32_t id, std::uint32_t offset);
    void Push(std::uint32_t object, std::uint32_t count, bool isInstance);
    // Reads values for the open frames until none is left.
    void Drain();
    NrbfGraph::Value ReadRecordValue(bool inArray);
    // Reads a string, reference or null record into `value`; false (nothing read) for others.
    bool ReadSimpleValue(NrbfGraph::Value& value);
    void FinishFrame();

    std::span<const std::uint8_t> _payload;
    NrbfReader _reader;
    NrbfGraph _graph;
    std::pmr::vector<Frame> _frames;
    std::pmr::vector<NrbfGraph::Value> _scratch;
};

} // namespace orvane
