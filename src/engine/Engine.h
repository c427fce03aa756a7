// The engine: owns the scene, runs one logical frame per Step() in a fixed order, and gives
// components time, input, sprites, sound, preferences, random numbers and platform services.
//
// One frame:
//  1. input and app notices (background, foreground, quit) are taken from the backend, the
//     input dropped while it is held (HoldInput); in the first frame of a scene the notices
//     wait until after its Start pass (3), since a scene that has not started has restored
//     nothing that saving could keep; a screen whose size changed since the last frame (a
//     browser's window turned) is told to every component then;
//  2. time advances by 1/60 s (scaled by the time scale for game time);
//  3. Start for every enabled component that has not started, in creation order;
//  4. user-interface clicks, then Update for every enabled component on an active object;
//  5. sequences and delayed calls whose wait is over are resumed;
//  6. the frame is drawn, then sequences waiting for the end of the frame resume;
//  7. destroyed objects go away; a requested scene reload happens; preferences are written.
// The engine owns no endless loop: the desktop loop, a test or a browser calls Step().
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Atlas.h"
#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/PngWriter.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Sequence.h"
#include "engine/Time.h"

namespace engine {

class PrefsStore;
class Camera;
class AudioSource;
class SpriteRenderer;
namespace ui {
class Button;
class VerticalLayoutGroup;
}

// A named region of an uploaded sheet.
struct Sprite {
    std::string name;
    int texture = 0;
    AtlasRegion region;
    float WorldWidth() const { return static_cast<float>(region.w) / region.pixelsPerUnit; }
    float WorldHeight() const { return static_cast<float>(region.h) / region.pixelsPerUnit; }
};

// A template (prefab): a name, an authored transform and a builder of a fresh object tree.
struct Template {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    std::function<void(GameObject&)> build;
    bool Valid() const { return static_cast<bool>(build); }
};

struct SoundEvent {
    long long frame = 0;
    std::string clip;
};

class Engine {
public:
    Engine(Backend& backend, Platform& platform, PrefsStore& prefs, std::uint64_t seed);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that component code reaches through the static helpers (Time, Input, ...).
    static Engine& Current();
    static bool HasCurrent();

    // The scene: built by this function at the first LoadScene and at every reload.
    void SetSceneBuilder(std::function<void(Engine&)> builder) { sceneBuilder_ = std::move(builder); }
    void LoadScene();
    void RequestSceneReload() { reloadRequested_ = true; }
    int SceneLoadCount() const { return sceneLoads_; }

    // One logical frame. `draw` false skips drawing (catch-up frames, headless runs).
    void Step(bool draw = true);
    bool QuitRequested() const { return quitRequested_; }
    // At most this many frames run before a quit while components ask for them.
    static constexpr int kMaxFramesBeforeQuit = 600;
    // Ends the run as if the window had been closed: frames for whatever asks to settle first,
    // quit notices, preferences written.
    void Quit();

    // Objects. New objects are roots unless a parent is given.
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Instancing names the copy after the template with "(Clone)" appended. With a parent, the
    // authored transform is taken as local to it.
    GameObject* Instantiate(const Template& prefab, Transform* parent = nullptr);
    void Destroy(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);
    GameObject* Find(const std::string& name) const;  // active objects only
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // While a batch is open, Awake waits until the batch closes, so that a whole scene or a
    // whole template copy exists before any of its components looks for the others.
    class AwakeBatch {
    public:
        explicit AwakeBatch(Engine& e) : engine_(e) { ++engine_.awakeBatchDepth_; }
        ~AwakeBatch() { engine_.CloseAwakeBatch(); }
        AwakeBatch(const AwakeBatch&) = delete;
        AwakeBatch& operator=(const AwakeBatch&) = delete;

    private:
        Engine& engine_;
    };

    // Sprites.
    void AddAtlas(int texture, const Atlas& atlas);
    const Sprite* GetSprite(const std::string& name) const;

    // State the static helpers read.
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    const InputState& input() const { return input_; }
    // While held (a full-screen advert over everything), each frame's pointer and keys reach
    // nothing: they are dropped, not kept for later, and a press begun before is let go. The
    // app's notices (background, foreground, quit) still arrive.
    void HoldInput(bool held) { inputHeld_ = held; }
    bool InputHeld() const { return inputHeld_; }
    RandomState& random() { return random_; }
    PrefsStore& prefs() { return prefs_; }
    Platform& platform() { return platform_; }
    Backend& backend() { return backend_; }
    int ScreenWidth() const { return backend_.ScreenWidth(); }
    int ScreenHeight() const { return backend_.ScreenHeight(); }
    Camera* mainCamera() const;

    // Sound.
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);
    const std::vector<SoundEvent>& soundLog() const { return soundLog_; }
    void LogSound(const std::string& clip);

    // Places the user interface as the screen stands now, so that every drawn rectangle is
    // current, for a component that must find room among the rest before the frame is drawn.
    void LayOutUiNow() { LayOutUi(false); }

    // The last drawn frame, for the share screenshot and --screenshot.
    const DrawList& lastDrawList() const { return drawList_; }
    bool CaptureScreenshot(const std::string& pngPath);
    // False, with the reason, when this backend draws nothing or the file cannot be written.
    bool CaptureScreenshot(const std::string& pngPath, PngColours colours, WriteError& error);
    // The last drawn frame at the screen's size; false when this backend draws nothing.
    bool CaptureScreen(Image& out) { return backend_.Capture(out); }
    // The last drawn frame written to `pngPath` as an RGB PNG; `done` hears how it went, at
    // once, or in a later frame where the backend encodes away from the frames.
    void CaptureScreenPng(const std::string& pngPath, CaptureDone done);
    // Whether the frame now ending was drawn: catch-up frames are not, and a capture after one
    // shows the frame before it.
    bool FrameDrawn() const { return frameDrawn_; }

    // Internals used by Component and GameObject.
    void RegisterComponent(Component* component, bool updates, bool starts);
    void OnActivated(Component* component);
    void OnDeactivated(Component* component);
    SequenceId StartSequence(Component* owner, Sequence sequence);
    void StopSequence(Component* owner, SequenceId id);
    void StopSequencesOf(const Component* owner);
    bool IsSequenceRunning(const Component* owner, SequenceId id) const;
    void AddDelayedCall(Component* owner, const std::string& name, float seconds, std::function<void()> call);
    void CancelDelayedCalls(const Component* owner, const std::string& name);
    bool HasDelayedCall(const Component* owner, const std::string& name) const;
    void RegisterAudioSource(AudioSource* source);
    void UnregisterAudioSource(AudioSource* source);

private:
    friend class GameObject;

    struct StartedSequence {
        SequenceId id = 0;
        Component* owner = nullptr;
        Ref<Component> ownerRef;
        std::unique_ptr<SequenceState> state;
    };
    struct DelayedCall {
        Component* owner = nullptr;
        Ref<Component> ownerRef;
        std::string name;
        double due = 0.0;
        std::function<void()> call;
        bool done = false;
    };

    void CloseAwakeBatch();
    void DeliverNotices(const std::vector<InputEvent::Kind>& notices);
    void RunStarts();
    void RunUpdates();
    void ResumeSequences(bool endOfFrame);
    void RunDelayedCalls();
    void Draw();
    void DestroyPending();
    void DestroyTree(GameObject* object);
    void FreeObject(GameObject* object);
    void ReloadScene();
    bool WaitOver(const SequenceState& s) const;
    void ResumeOne(StartedSequence* seq);
    struct UiFrame;
    // Places the user interface and notes what a press can hit; with `draw`, adds it to the
    // draw list too.
    void LayOutUi(bool draw);
    void DrawUi(GameObject* object, const UiFrame& parent, bool draw);
    static void StackChildren(GameObject* object, const ui::VerticalLayoutGroup& layout, const Rect& local);
    ui::Button* HitButton(Vector2 screenPoint) const;
    void ForEachComponent(const std::function<void(Component*)>& fn);

    Backend& backend_;
    Platform& platform_;
    PrefsStore& prefs_;
    Engine* previous_ = nullptr;

    std::function<void(Engine&)> sceneBuilder_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    // The per-frame passes read these flags here, in one array, rather than in each component.
    struct ComponentEntry {
        Component* component;
        Ref<Component> ref;
        bool startPending = true;  // Start has not run yet (what the per-frame passes read)
        bool updates = true;       // the class has an Update of its own
    };
    std::vector<ComponentEntry> components_;  // creation order; compacted when objects go away
    // Those of them with a Start or an Update, as the per-frame passes walk them: most of a
    // scene (pictures, texts, skin marks) has neither.
    std::vector<ComponentEntry> frameComponents_;
    std::vector<Component*> pendingAwake_;
    int awakeBatchDepth_ = 0;
    std::vector<Ref<GameObject>> pendingDestroy_;
    bool reloadRequested_ = false;
    bool quitRequested_ = false;
    bool settlingBeforeQuit_ = false;  // the frames before a quit: no input is taken
    bool sceneStarted_ = false;        // the scene's first Start pass has run
    int fittedWidth_ = 0;              // the screen the components last knew of
    int fittedHeight_ = 0;
    int sceneLoads_ = 0;

    std::vector<std::unique_ptr<StartedSequence>> sequences_;
    SequenceId nextSequenceId_ = 1;
    std::vector<DelayedCall> delayedCalls_;

    TimeState time_;
    InputState input_;
    RandomState random_;
    std::vector<InputEvent> events_;
    double backgroundSince_ = -1.0;
    bool inputHeld_ = false;

    std::map<std::string, Sprite> sprites_;
    std::vector<AudioSource*> audioSources_;
    float masterVolume_ = 1.0f;
    std::vector<SoundEvent> soundLog_;

    DrawList drawList_;
    bool frameDrawn_ = false;
    // Draw's lists, kept so that a frame reuses their memory.
    std::vector<std::pair<long long, SpriteRenderer*>> drawSprites_;
    std::vector<GameObject*> drawStack_;
    struct UiHitEntry {
        Ref<Component> element;
        Rect rect;  // screen pixels, origin at the bottom left
        bool interactable = true;
    };
    std::vector<UiHitEntry> uiHits_;
    Ref<ui::Button> pressedButton_;
    mutable Ref<Camera> mainCamera_;
};

}  // namespace engine
