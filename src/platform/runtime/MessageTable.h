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
//       static const auto table = MessageTable::Of<PanelHandler>({
//           {"FadeInPanel", &PanelHandler::FadeInPanel},
//           {"FadeOutPanel", &PanelHandler::FadeOutPanel},
//       });
//       return table;
//   }
class MessageTable {
public:
    using Operation = void (Component::*)();

    MessageTable() = default;

    template <typename T>
    static MessageTable Of(std::initializer_list<std::pair<std::string_view, void (T::*)()>> operations) {
        MessageTable table;
        for (const auto& [name, operation] : operations)
            table._entries.emplace_back(name, static_cast<Operation>(operation));
        return table;
    }

    // The operation of that name, or nullptr.
    Operation Find(std::string_view name) const {
        for (const auto& [entryName, operation] : _entries)
            if (entryName == name)
                return operation;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string_view, Operation>> _entries;
};

} // namespace orvane
