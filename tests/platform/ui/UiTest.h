#pragma once
// An engine (headless, 800 × 600 screen) with a UiSystem fed by a
// FakeUiInput, and helpers to build a canvas and elements.

#include "FakeUiInput.h"

#include "platform/io/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rcsim::test {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        auto fake = std::make_unique<FakeUiInput>();
        input = fake.get();
        ui = &engine.addModule<pf::UiSystem>(std::move(fake));
        engine.setHeadless(true);
    }

    /// A root canvas scaled from 800 × 600 (match 0.5) with an event system (drag threshold 5 pixels).
    pf::Node& createCanvas() {
        pf::Node& canvasNode = engine.createNode("Canvas");
        canvasNode.addComponent<pf::RectTransform>();
        canvasNode.addComponent<pf::Canvas>();
        canvasNode.addComponent<pf::CanvasScaler>().setMatchWidthOrHeight(0.5f);
        pf::Node& eventNode = engine.createNode("EventSystem", &canvasNode);
        events = &eventNode.addComponent<pf::EventSystem>();
        events->setDragThreshold(5);
        return canvasNode;
    }

    /// A child whose rect spans the given anchors of its parent (no size change).
    pf::Node& createElement(pf::Node& parent, std::string name, const pf::Vec2& anchorMin, const pf::Vec2& anchorMax) {
        pf::Node& element = engine.createNode(std::move(name), &parent);
        auto& rect = element.addComponent<pf::RectTransform>();
        rect.setAnchorMin(anchorMin);
        rect.setAnchorMax(anchorMax);
        rect.setSizeDelta(pf::Vec2::zero());
        return element;
    }

    void frame() {
        engine.runFrame();
        input->endFrame();
    }
    /// Moves the pointer (pressed or not) and runs a frame.
    void pointerFrame(const pf::Vec2& position, bool pressed) {
        input->pointer(position, pressed);
        frame();
    }
    /// Press at one point, release at another, one frame each.
    void tap(const pf::Vec2& pressAt, const pf::Vec2& releaseAt) {
        pointerFrame(pressAt, true);
        pointerFrame(releaseAt, false);
    }

    pf::LogCapture log;
    pf::Engine engine;
    FakeUiInput* input = nullptr;  // owned by ui
    pf::UiSystem* ui = nullptr;
    pf::EventSystem* events = nullptr;
};

}  // namespace rcsim::test
