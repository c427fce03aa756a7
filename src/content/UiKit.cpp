/*
 * Builds interface objects in layers: a rectangle first, then an image, text or button component
 * on it. The plain overloads take a sprite name and a colour as given. The skinned ones look both
 * up in the stored skin, hand them to the plain ones and then add the component that follows the
 * skin. The composite buttons keep background and button on one object and put the label or icon
 * in a child. TintIcon depends on that arrangement, as it finds the icon by its position among the
 * children.
 */
#include "content/UiKit.h"

#include "content/SkinAssets.h"

namespace content::ui {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

GameObject* Box(engine::Engine& e, engine::Transform* parent, const std::string& name, Vector2 anchor,
                Vector2 position, Vector2 size) {
    GameObject* o = e.CreateObject(name, parent);
    o->AddComponent<RectTransform>()->Place(anchor, position, size);
    return o;
}

GameObject* Fill(engine::Engine& e, engine::Transform* parent, const std::string& name) {
    GameObject* o = e.CreateObject(name, parent);
    o->AddComponent<RectTransform>()->Stretch();
    return o;
}

engine::ui::Image* AddImage(GameObject* object, const std::string& sprite, engine::Color color) {
    auto* image = object->AddComponent<engine::ui::Image>();
    // An empty name means no sprite at all and is not looked up. The skinned overload below uses
    // this for entries that hold only a colour.
    image->sprite = sprite.empty() ? nullptr : object->engine().GetSprite(sprite);
    image->color = color;
    return image;
}

engine::ui::Text* AddText(GameObject* object, const std::string& text, float size, engine::Color color,
                          engine::TextAlign align) {
    auto* t = object->AddComponent<engine::ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    return t;
}

engine::ui::Button* AddButton(GameObject* object, std::function<void()> onClick) {
    auto* b = object->AddComponent<engine::ui::Button>();
    // An empty std::function throws when called, so it is not registered. A button made without a
    // callback has no listener from here, and one can be added to the returned button later.
    if (onClick) b->AddListener(std::move(onClick));
    return b;
}

engine::ui::Image* AddImage(GameObject* object, tazzle::ImageType skin, engine::Color color) {
    const tazzle::SkinData& look = StoredSkinAsset();
    // The two lookups are independent. An entry with only a colour gives a tinted image without a
    // sprite; one with only a sprite gets the sprite in the caller's `color`.
    const tazzle::SpriteName* sprite = tazzle::SpriteEntry(look, skin);
    auto* image =
        AddImage(object, sprite != nullptr ? *sprite : std::string(), tazzle::ColorEntry(look, skin).value_or(color));
    object->AddComponent<tazzle::SkinImage>(skin);
    return image;
}

// Only the colour of the entry is read here; the picture is the one the caller names. Without a
// colour entry the image is white.
engine::ui::Image* AddImage(GameObject* object, const std::string& sprite, tazzle::ImageType skin) {
    auto* image =
        AddImage(object, sprite, tazzle::ColorEntry(StoredSkinAsset(), skin).value_or(engine::Color::white()));
    object->AddComponent<tazzle::SkinImage>(skin);
    return image;
}

engine::ui::Text* AddText(GameObject* object, const std::string& text, float size, tazzle::TextTypes skin,
                          engine::TextAlign align) {
    // The colour is right as soon as the text is made; the component added next is what keeps it
    // so after a switch.
    auto* t = AddText(object, text, size, tazzle::ColorEntry(StoredSkinAsset(), skin).value_or(engine::Color::white()),
                      align);
    object->AddComponent<tazzle::SkinText>(skin);
    return t;
}

engine::ui::Button* LabelButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                                Vector2 anchor, Vector2 position, Vector2 size, const std::string& sprite,
                                engine::Color color, const std::string& label, float labelSize,
                                engine::Color labelColor, std::function<void()> onClick) {
    // Image and button share this object, so the whole rectangle is the button. `onClick` is moved
    // onwards and must not be used here afterwards.
    GameObject* o = Box(e, parent, name, anchor, position, size);
    AddImage(o, sprite, color);
    auto* button = AddButton(o, std::move(onClick));
    // The text's rectangle covers the whole button, so its default centre alignment puts the label
    // in the middle of the image.
    GameObject* text = Fill(e, &o->transform(), "Label");
    AddText(text, label, labelSize, labelColor);
    return button;
}

engine::ui::Button* IconButton(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               Vector2 anchor, Vector2 position, float size, engine::Color color,
                               const std::string& icon, engine::Color iconColor, std::function<void()> onClick) {
    GameObject* o = Box(e, parent, name, anchor, position, {size, size});
    AddImage(o, "ui_button_round", color);
    auto* button = AddButton(o, std::move(onClick));
    // The icon takes 62 per cent of the button's side: a button of 100 gets an icon of 62, with 19
    // left free on each side.
    GameObject* glyph = Box(e, &o->transform(), "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {size * 0.62f, size * 0.62f});
    // The icon lies over the button's middle. With its raycast target off, a press there goes to
    // the round image behind it, on the object that has the button.
    AddImage(glyph, icon, iconColor)->raycastTarget = false;
    return button;
}

engine::ui::Button* LabelButton(engine::Engine& e, engine::Transform* parent, const std::string& name, Vector2 anchor,
                                Vector2 position, Vector2 size, tazzle::ImageType button, const std::string& label,
                                float labelSize, tazzle::TextTypes labelSkin, std::function<void()> onClick) {
    GameObject* o = Box(e, parent, name, anchor, position, size);
    AddImage(o, button);
    auto* b = AddButton(o, std::move(onClick));
    // The label is a child of its own and carries its own skin component, so text and background
    // take their colours from separate entries.
    GameObject* text = Fill(e, &o->transform(), "Label");
    AddText(text, label, labelSize, labelSkin);
    return b;
}

engine::ui::Button* IconButton(engine::Engine& e, engine::Transform* parent, const std::string& name, Vector2 anchor,
                               Vector2 position, float size, tazzle::ImageType button, const std::string& icon,
                               std::function<void()> onClick) {
    GameObject* o = Box(e, parent, name, anchor, position, {size, size});
    AddImage(o, button);
    auto* b = AddButton(o, std::move(onClick));
    // This must stay the first child made, because TintIcon takes child 0 for the icon.
    GameObject* glyph = Box(e, &o->transform(), "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {size * 0.62f, size * 0.62f});
    AddImage(glyph, icon, engine::Color::white())->raycastTarget = false;
    return b;
}

void TintIcon(engine::ui::Button* button, tazzle::ImageType skin) {
    // Only the first child is considered. A button with no children, or one from LabelButton,
    // whose first child has a text and no image, is left as it was.
    engine::Transform* icon = button->transform()->childCount() > 0 ? button->transform()->GetChild(0) : nullptr;
    auto* image = icon != nullptr ? icon->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
    // An image can only have come from an existing icon, so the lines below use `icon` without
    // another check.
    if (image == nullptr) return;
    // If the entry has no colour the icon keeps the one it has, yet it still gets the skin
    // component.
    if (std::optional<engine::Color> color = tazzle::ColorEntry(StoredSkinAsset(), skin)) image->color = *color;
    icon->gameObject()->AddComponent<tazzle::SkinImage>(skin);
}

}  // namespace content::ui
