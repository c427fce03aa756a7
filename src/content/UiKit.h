// Small builders for laying out screens in the 1080 x 1920 reference space.
#pragma once

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "game/skins/SkinBehaviour.h"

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

// Elements that follow the skin: they carry its component, so they take the skin in use as
// they wake and again at every switch. A sprite entry gives the image its sprite; a colour
// entry its colour (`color` is for the others: a see-through picture stays see-through).
engine::ui::Image* AddImage(engine::GameObject* object, tazzle::ImageType skin,
                            engine::Color color = engine::Color::white());
// A picture that looks the same in every skin, in a colour of the skin.
engine::ui::Image* AddImage(engine::GameObject* object, const std::string& sprite, tazzle::ImageType skin);
engine::ui::Text* AddText(engine::GameObject* object, const std::string& text, float size, tazzle::TextTypes skin,
                          engine::TextAlign align = engine::TextAlign::Center);

// An image with a text on top, all one button.
engine::ui::Button* LabelButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                                engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                                const std::string& sprite, engine::Color color, const std::string& label,
                                float labelSize, engine::Color labelColor, std::function<void()> onClick);
engine::ui::Button* LabelButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                                engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                                tazzle::ImageType button, const std::string& label, float labelSize,
                                tazzle::TextTypes labelSkin, std::function<void()> onClick);
// A round button with an icon in it.
engine::ui::Button* IconButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               engine::Vector2 anchor, engine::Vector2 position, float size, engine::Color color,
                               const std::string& icon, engine::Color iconColor, std::function<void()> onClick);
// A skinned round button with a white icon, the same in every skin.
engine::ui::Button* IconButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               engine::Vector2 anchor, engine::Vector2 position, float size, tazzle::ImageType button,
                               const std::string& icon, std::function<void()> onClick);
// Gives an icon button's icon a colour entry of the skin instead of white.
void TintIcon(engine::ui::Button* button, tazzle::ImageType skin);

}  // namespace content::ui
