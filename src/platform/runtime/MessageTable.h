#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

class Component;

// The operations a component type answers by name (messages, delayed calls, scene-bound events).
// Each type declares its table once, in one place that reads like a list of its operations:
//
//   const MessageTable& Messages() const override {
//       static const auto table = MessageTable::Of<PatientManager>({
//           {"OpenPatientSelectPanel", &PatientManager::OpenPatientSelectPanel},
//           {"ChangeActivePatient", &PatientManager::ChangeActivePatient},
//       });
//       return table;
//   }
//
// An operation takes no argument, or one component (`void (T::*)(Component*)`): a scene-bound
// event passes the component its listener was bound with (a label, say). The two kinds are looked
// up separately, so a name finds only an operation of the kind the caller asks for.
class MessageTable {
public:
    using Operation = void (Component::*)();
    using OperationWithArgument = void (Component::*)(Component*);

    // One row of a table of T: a name and an operation of either kind.
    template <typename T> struct Entry {
        Entry(std::string_view entryName, void (T::*operation)())
            : name(entryName), plain(static_cast<Operation>(operation)) {}
        Entry(std::string_view entryName, void (T::*operation)(Component*))
            : name(entryName), withArgument(static_cast<OperationWithArgument>(operation)) {}

        std::string_view name;
        Operation plain = nullptr;
        OperationWithArgument withArgument = nullptr;
    };

    MessageTable() = default;

    template <typename T> static MessageTable Of(std::initializer_list<Entry<T>> operations) {
        MessageTable table;
        for (const Entry<T>& entry : operations) {
            if (entry.plain)
                table._plain.emplace_back(entry.name, entry.plain);
            else
                table._withArgument.emplace_back(entry.name, entry.withArgument);
        }
        return table;
    }

    // The operation of that name that takes no argument, or nullptr.
    Operation Find(std::string_view name) const { return Lookup(_plain, name); }
    // The operation of that name that takes a component, or nullptr.
    OperationWithArgument FindWithArgument(std::string_view name) const {
        return Lookup(_withArgument, name);
    }

private:
    template <typename P>
    static P Lookup(const std::vector<std::pair<std::string_view, P>>& entries, std::string_view name) {
        for (const auto& [entryName, operation] : entries)
            if (entryName == name)
                return operation;
        return nullptr;
    }

    std::vector<std::pair<std::string_view, Operation>> _plain;
    std::vector<std::pair<std::string_view, OperationWithArgument>> _withArgument;
};

} // namespace orvane
