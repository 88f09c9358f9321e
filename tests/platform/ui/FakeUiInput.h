#pragma once
// A UiInputSource the test sets by hand: pointers stay until changed; keys,
// buttons and text last one frame (UiTest::frame clears them).

#include "platform/io/Log.h"
#include "platform/ui/UiInputSource.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rcsim::test {

class FakeUiInput : public pf::UiInputSource {
public:
    std::span<const pf::UiPointer> pointers() const override { return pointerList; }
    float axis(std::string_view name) const override {
        const auto found = axes.find(name);
        return found != axes.end() ? found->second : 0.0f;
    }
    bool buttonDown(std::string_view name) const override { return buttons.contains(name); }
    bool keyDown(pf::UiKey key) const override { return keys.contains(key); }
    std::string_view textInput() const override { return text; }

    /// One pointer (id 0) at position.
    void pointer(const pf::Vec2& position, bool pressed) { pointerList = {{0, position, pressed}}; }
    void endFrame() {
        buttons.clear();
        keys.clear();
        text.clear();
    }

    std::vector<pf::UiPointer> pointerList;
    std::map<std::string, float, std::less<>> axes;
    std::set<std::string, std::less<>> buttons;
    std::set<pf::UiKey> keys;
    std::string text;
};

}  // namespace rcsim::test
