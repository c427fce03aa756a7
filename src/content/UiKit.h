// Small builders for laying out screens in the 1080 x 1920 reference space.
#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"

namespace content::ui {

// A rectangle anchored at `anchor` of its parent (0,0 bottom left .. 1,1 top right).
engine::GameObject* Box(engine::Engine& e, engine::Transform* parent, const std::string& name, engine::Vector2 anchor,
                        engine::Vector2 position, engine::Vector2 size);
// A rectangle filling its parent.
engine::GameObject* Fill(engine::Engine& e, engine::Transform* parent, const std::string& name);

engine::ui::Image* AddImage(engine::GameObject* object, const std::string& sprite, engine::Color color);
engine::ui::Text* AddText(engine::GameObject* object, const std::string& text, float size, engine::Color color,
                          engine::TextAlign align = engine::TextAlign::Center);
engine::ui::Button* AddButton(engine::GameObject* object, std::function<void()> onClick);

// An image with a text on top, all one button.
engine::ui::Button* LabelButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                                engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                                const std::string& sprite, engine::Color color, const std::string& label,
                                float labelSize, engine::Color labelColor, std::function<void()> onClick);
// A round button with an icon in it.
engine::ui::Button* IconButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               engine::Vector2 anchor, engine::Vector2 position, float size, engine::Color color,
                               const std::string& icon, engine::Color iconColor, std::function<void()> onClick);

}  // namespace content::ui
