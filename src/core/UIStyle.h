#pragma once
// An element style: the templates the element builder (UIUtil) copies for
// buttons, texts, images, sliders and input fields, and five colour overrides
// it applies to the copies. The templates are prefabs of the shipped
// resources at path + name ("UI/UIElements/Button" ...). A colour equal to
// noColor keeps the template's own colour.
//
// Screens make styles with their own template names and set the colours
// after construction:
//
//   UIStyle style(engine(), std::nullopt, std::nullopt, "SpriteWBTrans30");
//   style.buttonTextColor = pf::Color::white();

#include "platform/math/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rcsim::platform {
class Engine;
class Prefab;
}  // namespace rcsim::platform
namespace pf = rcsim::platform;

namespace rcsim {

class UIStyle {
public:
    /// The sentinel colour meaning: keep the template's own colour.
    static inline const pf::Color noColor{0.00123f, 0.0f, 0.0f, 0.0f};

    /// Default template names, every colour noColor, then load().
    explicit UIStyle(pf::Engine& engine);
    /// As above; bn, tn and sn replace the button, text and sprite template names when set.
    UIStyle(pf::Engine& engine, std::optional<std::string_view> bn, std::optional<std::string_view> tn,
            std::optional<std::string_view> sn);

    /// Loads the five templates path + name in the order button, text, sprite, slider, input field from
    /// the engine's shipped resources (all missing without a Resources module); returns state, the number
    /// that failed.
    int load();

    std::string path = "UI/UIElements/";  ///< folder of the templates in the shipped resources
    std::string btName = "Button";
    std::string txtName = "Text";
    std::string sprName = "SpriteWBTrans20";
    std::string sliderName = "Slider";
    std::string inputName = "InputField";

    std::shared_ptr<const pf::Prefab> button_;  ///< null when it failed to load
    std::shared_ptr<const pf::Prefab> text_;
    std::shared_ptr<const pf::Prefab> sprite_;
    std::shared_ptr<const pf::Prefab> slider_;
    std::shared_ptr<const pf::Prefab> input_;

    pf::Color textColor = noColor;         ///< colour of a text element
    pf::Color buttonTextColor = noColor;   ///< colour of a button's label
    pf::Color buttonImageColor = noColor;  ///< colour of a button's own image
    pf::Color spriteColor = noColor;       ///< colour of an image element
    pf::Color sliderColor = noColor;       ///< colour of a slider's own image

    int state = 0;  ///< number of templates that failed to load in the last load()

private:
    std::shared_ptr<const pf::Prefab> loadTemplate(const std::string& name);

    pf::Engine& engine_;
};

}  // namespace rcsim
