/*
 * Makes templates, each a name plus a build function that fills in an object with its components
 * and children. Nothing is built while a template is being made: the function is only stored, with
 * the number, sprite name or offsets it needs copied into it. The sounds are held by reference,
 * and the components get pointers to single clips, so the GameSounds passed in must outlive both
 * the templates and the objects built from them. Skinned visuals go through one helper, which
 * reads the stored skin at build time.
 */
#include "content/TileTemplates.h"

#include "content/Animations.h"
#include "content/GameSounds.h"
#include "content/Layout.h"
#include "content/SkinAssets.h"
#include "content/art/SkinPalette.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/SpriteRenderer.h"
#include "game/pieces/ConnectionController.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexBomb.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"
#include "game/pieces/HexShadow.h"
#include "game/pieces/ShadowsController.h"

namespace content {

using engine::GameObject;
using engine::Template;
using engine::Vector2;
using engine::Vector3;
using tazzle::HexGridManager;

// A plain sprite with no skin component, so it keeps its look through a switch. The sprite is
// looked up inside the build function, through the object's own engine, which is why no engine is
// needed to make the template.
Template SpriteTemplate(const std::string& name, const std::string& sprite, int sortingOrder) {
    Template t;
    t.name = name;
    t.build = [sprite, sortingOrder](GameObject& o) {
        auto* r = o.AddComponent<engine::SpriteRenderer>();
        r->sprite = o.engine().GetSprite(sprite);
        r->sortingOrder = sortingOrder;
    };
    return t;
}

engine::SpriteRenderer* AddSkinnedSprite(GameObject& o, tazzle::SpriteTypes skin, const std::string& sprite) {
    const tazzle::SkinData& look = StoredSkinAsset();
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    // An entry may give a sprite, a colour or both. Without a sprite entry the caller's `sprite`
    // is used, as ColourTemplate does with hex_flat; without a colour entry the tint is white. A
    // caller that passes no `sprite` therefore relies on its entry having one.
    const tazzle::SpriteName* entry = tazzle::SpriteEntry(look, skin);
    r->sprite = o.engine().GetSprite(entry != nullptr ? *entry : sprite);
    r->color = tazzle::ColorEntry(look, skin).value_or(engine::Color::white());
    o.AddComponent<tazzle::SkinSprite>(skin);
    return r;
}

Template NumberTemplate(int number) {
    Template t;
    t.name = "Hex" + std::to_string(number);
    t.build = [number](GameObject& o) { AddSkinnedSprite(o, tazzle::HexSprite(number)); };
    return t;
}

Template ColourTemplate(int number) {
    Template t;
    t.name = "HexColor" + std::to_string(number);
    t.build = [number](GameObject& o) {
        // The bomb has an entry of its own outside the numbered ones, so its number must not reach
        // HexColorSprite.
        AddSkinnedSprite(o, number == kBombNumber ? tazzle::SpriteTypes::HexColorBomb : tazzle::HexColorSprite(number),
                         "hex_flat");
        // The glow is white light over the colour: the same in every skin.
        GameObject* glow = o.engine().CreateObject("Glow", &o.transform());
        // A child with a plain renderer and no skin component, so a switch recolours the face
        // below and leaves the glow alone.
        glow->AddComponent<engine::SpriteRenderer>()->sprite = o.engine().GetSprite("hex_glow");
    };
    return t;
}

namespace {

// A tile with no number yet: it draws one, or shows one written before its first frame.
void BuildTile(GameObject& o, const GameSounds& sounds) {
    // Needed for tiles built from HexagonTemplate, whose template has another name; piece tiles
    // are created as Hex already.
    o.name = "Hex";
    auto* hex = o.AddComponent<tazzle::Hex>();
    hex->maxHexSound = &sounds.maxHex;
    auto* source = o.AddComponent<engine::AudioSource>();
    source->clip = &sounds.merge;
}

// Tile offsets in world units from the piece's origin, first tile at the origin. The order is
// the one the next-piece connectors expect.
constexpr float dx = HexGridManager::xStep;
// A neighbour in the next column sits half a step up or down, one in the same column a whole step.
// So {dx, dy} is up and to the right, and {0, up} straight above.
constexpr float dy = HexGridManager::yStepHalf;
constexpr float up = HexGridManager::yStep;

Template Piece(const std::string& name, std::vector<Vector2> offsets, const GameSounds& sounds) {
    Template t;
    t.name = name;
    t.position = kRestingSpot;
    // The offsets are copied, since the parameter is gone by the time this runs; only the sounds
    // stay a reference.
    t.build = [offsets, &sounds](GameObject& o) {
        o.tag = "HexGroup";
        auto* group = o.AddComponent<tazzle::HexGroup>();
        auto* control = o.AddComponent<tazzle::HexGroupControl>();
        control->rotateSound = &sounds.rotate;
        auto* source = o.AddComponent<engine::AudioSource>();
        source->clip = &sounds.land;
        engine::Engine& e = o.engine();
        GameObject* hexs = e.CreateObject("Hexs", &o.transform());
        hexs->transform().localPosition = Vector3::zero();
        // The group and the shadow preview below must point at the same parent of tiles.
        group->hexs = hexs;
        for (Vector2 offset : offsets) {
            GameObject* tile = e.CreateObject("Hex", &hexs->transform());
            // Local to the parent, which itself sits at zero in the piece, so the offsets count
            // from the piece's origin.
            tile->transform().localPosition = Vector3(offset.x, offset.y, 0.0f);
            BuildTile(*tile, sounds);
        }
        // Made after the tiles, so its first frame comes after theirs and their numbers.
        GameObject* shadows = e.CreateObject("Shadows", &o.transform());
        auto* preview = shadows->AddComponent<tazzle::ShadowsController>();
        preview->hexGroup = group;
        preview->hexs = hexs;
        // The control is added before the preview exists, so this link can only be made at the
        // end.
        control->shadowsController = preview;
    };
    return t;
}

}  // namespace

Template ShadowTemplate(int number) {
    Template t;
    t.name = "HexShadow" + std::to_string(number);
    t.build = [number](GameObject& o) {
        AddSkinnedSprite(o, tazzle::HexShadowSprite(number));
        // The number is passed on to the component, as the sprite alone does not tell it.
        o.AddComponent<tazzle::HexShadow>(number);
    };
    return t;
}

Template ConnectorTemplate(int number) {
    Template t;
    t.name = "Connection" + std::to_string(number);
    t.build = [number](GameObject& o) {
        // The same split as for the colours: the bomb's number picks its own entry, the others a
        // numbered one.
        auto* r = AddSkinnedSprite(
            o, number == kBombNumber ? tazzle::SpriteTypes::ConnectorBomb : tazzle::ConnectorSprite(number));
        r->sortingLayer = kLayerConnectors;
        o.AddComponent<tazzle::ConnectionController>();
    };
    return t;
}

Template BombTemplate(const GameSounds& sounds) {
    Template t;
    t.name = "Hex9Bomb";
    t.build = [&sounds](GameObject& o) {
        AddSkinnedSprite(o, tazzle::SpriteTypes::HexBomb);
        auto* source = o.AddComponent<engine::AudioSource>();
        source->clip = &sounds.blast;
        auto* bomb = o.AddComponent<tazzle::HexBomb>();
        bomb->boomAppear = &sounds.bombAppear;
        // Hidden until the blast plays them.
        for (const char* part : {"Flash", "Ring"}) {
            GameObject* child = o.engine().CreateObject(part, &o.transform());
            // `part` is a char pointer, and comparing it with a literal directly would compare
            // addresses. Making one side a std::string compares the text.
            auto* sprite = AddSkinnedSprite(
                *child, part == std::string("Flash") ? tazzle::SpriteTypes::BombFlash : tazzle::SpriteTypes::BombRing);
            // Must come after AddSkinnedSprite, which has just written the skin's colour or white;
            // the other way round the zero alpha would be lost.
            sprite->color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
            sprite->sortingLayer = kLayerConnectors;
            sprite->sortingOrder = 2;
        }
        auto* animator = o.AddComponent<engine::Animator>();
        animator->controller = BombBlastController();
        // Switched off from the start, so the blast does not run on a bomb that is merely standing
        // there. The bomb keeps the pointer below to reach it.
        animator->SetEnabled(false);
        bomb->hexBombAnimator = animator;
    };
    return t;
}

Template HexagonTemplate(const GameSounds& sounds) {
    Template t;
    t.name = "Hexagon";
    t.build = [&sounds](GameObject& o) { BuildTile(o, sounds); };
    return t;
}

std::vector<Template> PieceTemplates(const GameSounds& sounds) {
    // A piece has three tiles more than its index, so index 2 has five. Inserting a shape in the
    // middle would shift the indices after it.
    return {
        // A line of three along the rising diagonal: the second and third tiles either side.
        Piece("HexGroup3", {{0.0f, 0.0f}, {dx, dy}, {-dx, -dy}}, sounds),
        // A centre with three feet at 120 degrees: above, down-right, down-left.
        Piece("HexGroup4", {{0.0f, 0.0f}, {0.0f, up}, {dx, -dy}, {-dx, -dy}}, sounds),
        // A centre with its four diagonal neighbours.
        Piece("HexGroup5", {{0.0f, 0.0f}, {dx, dy}, {-dx, -dy}, {-dx, dy}, {dx, -dy}}, sounds),
    };
}

}  // namespace content
