// Sound through SDL_mixer on the dummy audio driver: voices, stale ids and the clip cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "SdlTestSupport.h"

using namespace sdltest;

namespace {

// Drives a real SDL backend's sound interface and judges it by what a caller can see: the ids Play
// returns, IsPlaying, and the cachedSounds count in Stats. Tests on the fixture run only when the
// audio device opened, so they may demand ids above zero; the muted case builds its own backend.
// Sounds are generated sine waves in shared buffers, and the cache tests turn on who still holds a
// buffer and which voices still play it. Where a clip should have been freed, they call Tick
// before reading the count.
engine::PcmBuffer Tone(double seconds, float amplitude = 0.5f) {
    auto samples = std::make_shared<std::vector<float>>(static_cast<std::size_t>(seconds * engine::kAudioSampleRate));
    // The phase moves 0.06 radians a sample, so one wave takes about 105 samples and its peaks
    // stay within plus or minus amplitude.
    for (std::size_t i = 0; i < samples->size(); ++i) {
        (*samples)[i] = amplitude * static_cast<float>(std::sin(static_cast<double>(i) * 0.06));
    }
    return samples;
}

class AudioTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the next line could use a backend that was never made.
        if (HasFatalFailure()) return;
        if (!backend->Stats().audioOpen) {
            // Muted is a legal state; it must still be quiet and harmless.
            engine::AudioOut& audio = backend->Audio();
            // Zero is the answer for "no voice". Id 1 was therefore never handed out, and the
            // calls below must accept an unknown id.
            EXPECT_EQ(audio.Play(Tone(0.1), 1.0f, false), 0);
            audio.Stop(1);
            audio.Pause(1);
            audio.Resume(1);
            audio.SetVolume(1, 0.5f);
            EXPECT_FALSE(audio.IsPlaying(1));
            GTEST_SKIP() << "the dummy audio driver did not open";
        }
    }

    // Polls the backend once and throws the events away. The cache tests expect a clip nobody
    // needs to be gone from the count after this call.
    void Tick() {
        std::vector<engine::InputEvent> events;
        backend->Poll(events);
    }
};

}  // namespace

TEST_F(AudioTest, VoicesPlayStopAndHaveIncreasingIds) {
    engine::AudioOut& audio = backend->Audio();
    engine::PcmBuffer tone = Tone(2.0);
    int a = audio.Play(tone, 0.8f, false);
    int b = audio.Play(tone, 0.3f, true);
    ASSERT_GT(a, 0);
    // Ids must grow, even for the same buffer, so that an old id can be told from a newer voice.
    EXPECT_GT(b, a);
    EXPECT_TRUE(audio.IsPlaying(a));
    EXPECT_TRUE(audio.IsPlaying(b));

    audio.Pause(b);
    EXPECT_TRUE(audio.IsPlaying(b)) << "paused is not finished: the game must not start it twice";
    audio.Resume(b);
    audio.SetVolume(b, 0.1f);
    EXPECT_TRUE(audio.IsPlaying(b));

    audio.Stop(a);
    EXPECT_FALSE(audio.IsPlaying(a));
    EXPECT_TRUE(audio.IsPlaying(b));
    audio.Stop(b);
    EXPECT_FALSE(audio.IsPlaying(b));
}

TEST_F(AudioTest, StaleVoiceIdsDoNotTouchTheVoiceThatReusedTheChannel) {
    engine::AudioOut& audio = backend->Audio();
    engine::PcmBuffer tone = Tone(2.0);
    int old = audio.Play(tone, 1.0f, false);
    ASSERT_GT(old, 0);
    audio.Stop(old);
    int current = audio.Play(tone, 1.0f, true);  // takes the channel `old` had
    ASSERT_GT(current, 0);
    ASSERT_NE(current, old);

    // If an id were just a channel number, these calls would pause, mute and stop the new voice.
    // It loops, so it cannot end by itself and blur the result.
    audio.Pause(old);
    audio.SetVolume(old, 0.0f);
    audio.Stop(old);
    EXPECT_FALSE(audio.IsPlaying(old));
    EXPECT_TRUE(audio.IsPlaying(current));

    // Covers the failure answer 0, negatives, the id just after the newest one, and the largest
    // int, which would overrun a plain table lookup.
    for (int bogus : {0, -1, -100, current + 1, std::numeric_limits<int>::max()}) {
        audio.Stop(bogus);
        audio.Pause(bogus);
        audio.SetVolume(bogus, 0.5f);
        EXPECT_FALSE(audio.IsPlaying(bogus)) << bogus;
    }
    EXPECT_TRUE(audio.IsPlaying(current));
}

TEST_F(AudioTest, AShortSoundEndsByItselfAndLeavesItsIdDead) {
    engine::AudioOut& audio = backend->Audio();
    int blip = audio.Play(Tone(0.01), 1.0f, false);
    ASSERT_GT(blip, 0);
    // The limit turns a voice that never ends into a failed check instead of a hang. The loop does
    // not poll, so the end of a sound must show without a Tick.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (audio.IsPlaying(blip) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(audio.IsPlaying(blip));
    int next = audio.Play(Tone(1.0), 1.0f, false);
    ASSERT_GT(next, blip);
    audio.Stop(blip);
    EXPECT_TRUE(audio.IsPlaying(next));
}

TEST_F(AudioTest, ClipIsConvertedOnceAndFreedWhenNothingNeedsIt) {
    engine::AudioOut& audio = backend->Audio();
    engine::PcmBuffer tone = Tone(1.0);
    std::vector<int> voices;
    // Five voices on one buffer must share a single conversion, so the count is 1, not 5.
    for (int i = 0; i < 5; ++i) voices.push_back(audio.Play(tone, 0.5f, false));
    EXPECT_EQ(backend->Stats().cachedSounds, 1u);
    int other = audio.Play(Tone(0.5), 0.5f, true);
    ASSERT_GT(other, 0);
    EXPECT_EQ(backend->Stats().cachedSounds, 2u) << "the temporary clip plays on after its buffer is gone";

    // The game drops its buffer while voices still play it: they carry on.
    tone.reset();
    Tick();
    EXPECT_EQ(backend->Stats().cachedSounds, 2u);
    EXPECT_TRUE(audio.IsPlaying(voices.back()));
    // Stopping these five frees the first clip, since its buffer is already dropped. The looping
    // one keeps its own clip until it is stopped: 2, then 1, then 0.
    for (int v : voices) audio.Stop(v);
    Tick();
    EXPECT_EQ(backend->Stats().cachedSounds, 1u);
    audio.Stop(other);
    Tick();
    EXPECT_EQ(backend->Stats().cachedSounds, 0u);
}

// A long clip readied a part a call: not ready after one small slice, ready after enough,
// and then played without being converted again. A clip played half readied plays at once.
TEST_F(AudioTest, ALongClipIsReadiedAPartAtATimeAndThenPlaysAsItIs) {
    engine::AudioOut& audio = backend->Audio();
    engine::PcmBuffer loop = Tone(20.0);
    EXPECT_FALSE(audio.Prepare(loop, 0.0)) << "a slice is far less than twenty seconds of sound";
    EXPECT_EQ(backend->Stats().cachedSounds, 0u) << "nothing playable until it is whole";
    // Starts at 1 for the call above. Only unfinished calls are counted, so a clip that never gets
    // ready stops the loop at 1000 and fails the next check.
    int calls = 1;
    while (!audio.Prepare(loop, 0.0) && calls < 1000) ++calls;
    EXPECT_LT(calls, 1000);
    // At least 11 unfinished calls over twenty seconds of sound means a slice averages less than
    // two seconds.
    EXPECT_GT(calls, 10);
    EXPECT_EQ(backend->Stats().cachedSounds, 1u);
    EXPECT_TRUE(audio.Prepare(loop, 0.0)) << "ready stays ready";
    const int voice = audio.Play(loop, 0.5f, true);
    EXPECT_GT(voice, 0);
    EXPECT_EQ(backend->Stats().cachedSounds, 1u) << "played as readied";
    audio.Stop(voice);

    engine::PcmBuffer other = Tone(20.0, 0.25f);
    EXPECT_FALSE(audio.Prepare(other, 0.0));
    const int early = audio.Play(other, 0.5f, false);
    EXPECT_GT(early, 0);
    EXPECT_TRUE(audio.IsPlaying(early));
    // Play had to finish the conversion itself. The first clip still counts because loop still
    // holds its buffer, which makes two.
    EXPECT_EQ(backend->Stats().cachedSounds, 2u);
    EXPECT_TRUE(audio.Prepare(other, 0.0));
    EXPECT_EQ(backend->Stats().cachedSounds, 2u) << "the rest was made for the Play, once";
}

TEST_F(AudioTest, ANewBufferIsNeverMistakenForAFreedOne) {
    engine::AudioOut& audio = backend->Audio();
    // Allocate and free buffers of one size so the allocator hands out the same address.
    for (int round = 0; round < 20; ++round) {
        // The buffer dies at the end of each round, after its voice is stopped. The fill value
        // differs per round, from 0 to 0.475.
        auto samples = std::make_shared<std::vector<float>>(4410, static_cast<float>(round) / 40.0f);
        int v = audio.Play(samples, 1.0f, false);
        ASSERT_GT(v, 0);
        audio.Stop(v);
    }
    Tick();
    EXPECT_EQ(backend->Stats().cachedSounds, 0u);
}

TEST_F(AudioTest, BadInputIsRefusedOrSanitised) {
    engine::AudioOut& audio = backend->Audio();
    EXPECT_EQ(audio.Play(nullptr, 1.0f, false), 0);
    EXPECT_EQ(audio.Play(std::make_shared<std::vector<float>>(), 1.0f, true), 0);

    auto wild = std::make_shared<std::vector<float>>(44100);
    for (std::size_t i = 0; i < wild->size(); ++i) {
        // The four values repeat through the buffer: not a number, infinity, a huge negative, and
        // 5.0, which is beyond full scale.
        float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f, 5.0f};
        (*wild)[i] = values[i % 4];
    }
    // A volume that is not a number must still give a voice; it is no reason to refuse the sound.
    int v = audio.Play(wild, std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_GT(v, 0);
    audio.SetVolume(v, 1e9f);
    audio.SetVolume(v, -3.0f);
    audio.Stop(v);
}

TEST_F(AudioTest, RunningOutOfChannelsAnswersZero) {
    engine::AudioOut& audio = backend->Audio();
    engine::PcmBuffer tone = Tone(1.0);
    std::vector<int> voices;
    // The voices loop, so none can end by itself and give its channel back during the count.
    for (int i = 0; i < 40; ++i) voices.push_back(audio.Play(tone, 0.1f, true));
    int playing = 0;
    for (int v : voices) playing += v > 0 ? 1 : 0;
    // The exact number of channels is left open: anything from 8 to 39 passes. The last request
    // must get 0, so a full mixer refuses a new sound.
    EXPECT_GE(playing, 8);
    EXPECT_LT(playing, 40);
    EXPECT_EQ(voices.back(), 0);
    for (int v : voices) audio.Stop(v);
    EXPECT_GT(audio.Play(tone, 0.1f, false), 0) << "channels come back once stopped";
}

TEST(SdlAudioMuted, NoSoundDeviceMeansSilenceNotFailure) {
    UseHeadlessDrivers();
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, because changing the environment may invalidate the pointer getenv
    // returned.
    std::string previous = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    engine::SdlOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    std::string error;
    auto backend = engine::SdlBackend::Create(options, error);
    // Restored before the first assertion, which could leave the test early and pass the bad
    // driver name on to later tests.
    if (saved != nullptr) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_FALSE(backend->Stats().audioOpen);

    engine::AudioOut& audio = backend->Audio();
    engine::PcmBuffer tone = Tone(0.2);
    EXPECT_EQ(audio.Play(tone, 1.0f, true), 0);
    for (int voice : {0, 1, 2}) {
        audio.Pause(voice);
        audio.Resume(voice);
        audio.SetVolume(voice, 0.3f);
        audio.Stop(voice);
        EXPECT_FALSE(audio.IsPlaying(voice));
    }
    EXPECT_EQ(backend->Stats().cachedSounds, 0u);

    // Everything else still works.
    engine::DrawList list;
    list.clearColor = FromBytes(1, 2, 3);
    backend->Present(list);
    engine::Image image;
    ASSERT_TRUE(backend->Capture(image));
    EXPECT_TRUE(Near(PixelAt(image, 5, 5), {1, 2, 3, 255}, 0));
}

TEST_F(AudioTest, ABufferAtAFreedBuffersAddressIsConvertedAfresh) {
    engine::AudioOut& audio = backend->Audio();
    // Two buffers that report the same address but are owned separately, as happens when
    // the allocator reuses the memory of a clip that is still sounding.
    static std::vector<float> storage(4410, 0.25f);
    // This shared_ptr form owns the int but points at storage, so two buffers can have one address
    // and separate owners. Storage is static because neither owner keeps it alive.
    engine::PcmBuffer first(std::make_shared<int>(1), &storage);
    int looping = audio.Play(first, 1.0f, true);
    ASSERT_GT(looping, 0);
    // Only the looping voice needs the first clip now, so its cache entry is still there when the
    // second buffer arrives with the same address.
    first.reset();

    engine::PcmBuffer second(std::make_shared<int>(2), &storage);
    int v = audio.Play(second, 1.0f, false);
    ASSERT_GT(v, 0);
    EXPECT_EQ(backend->Stats().cachedSounds, 2u) << "the old conversion must not stand in for the new buffer";
    EXPECT_EQ(audio.Play(second, 1.0f, false) > 0, true);
    EXPECT_EQ(backend->Stats().cachedSounds, 2u) << "but the new one is reused";
    audio.Stop(looping);
    // The first clip goes with its voice. The second stays because the test still holds its
    // buffer.
    Tick();
    EXPECT_EQ(backend->Stats().cachedSounds, 1u);
}

// The quit of the process: every sound stops at once and the device is left for the process's
// end, so the backend goes without sleeping out the device's buffers (closing the device takes
// some 50 ms here). Another backend later in the same process takes the device over and plays.
TEST_F(AudioTest, AQuitLeavesTheDeviceOpenAndTheNextBackendPlaysOnIt) {
    engine::AudioOut& audio = backend->Audio();
    const int voice = audio.Play(Tone(5.0), 1.0f, true);
    ASSERT_GT(voice, 0);
    backend->EndWithProcess();
    EXPECT_FALSE(audio.IsPlaying(voice));
    // The clock starts after EndWithProcess, so only the destruction is timed. The 30 ms limit
    // lies below the cost of closing the device.
    const auto started = std::chrono::steady_clock::now();
    backend.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));

    std::string error;
    // Assigned to the fixture's own member, so Tick below polls the new backend.
    backend = tools::CreateOffscreenSdl(kWidth, kHeight, error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_TRUE(backend->Stats().audioOpen);
    engine::AudioOut& again = backend->Audio();
    const int next = again.Play(Tone(0.5), 1.0f, false);
    ASSERT_GT(next, 0);
    EXPECT_TRUE(again.IsPlaying(next));
    // The device plays: a short sound ends by itself.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (again.IsPlaying(next) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Tick();
    }
    EXPECT_FALSE(again.IsPlaying(next)) << "the sound never played through";
}
