#include "content/Notices.h"

#include "content/UiKit.h"
#include "content/art/ArtAtlas.h"
#include "game/services/SaveNotice.h"

namespace content {

using engine::Color;
using engine::GameObject;

// Near the bottom, above the power-up bar, where it covers the least of the board; dark with
// white text so that it reads over either skin, whatever lies under it. Nothing in it takes
// presses: the game goes on under the message.
void BuildNotices(engine::Engine& e, GameObject* canvas) {
    GameObject* root = ui::Fill(e, &canvas->transform(), "Notices");
    auto* notice = root->AddComponent<tazzle::SaveNotice>();

    GameObject* pill = ui::Box(e, &root->transform(), "SaveNotice", {0.5f, 0.0f}, {0.0f, 660.0f},
                               {art_size::kNoticeWidth, art_size::kNoticeHeight});
    ui::AddImage(pill, "ui_notice", Color::white())->raycastTarget = false;
    GameObject* label = ui::Box(e, &pill->transform(), "SaveNoticeText", {0.5f, 0.5f}, {0.0f, 0.0f},
                                {art_size::kNoticeWidth - 90.0f, art_size::kNoticeHeight - 24.0f});
    engine::ui::Text* text = ui::AddText(label, "", 44.0f, Color::white());
    text->shrinkToFit = true;
    notice->pill = pill;
    notice->message = text;
    pill->SetActive(false);
}

}  // namespace content
