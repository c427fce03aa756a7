// The browser half of the web backend (tazzle_backend.js), as C sees it. Only the web
// backend's own files include this.
#pragma once

#include <cstdint>

extern "C" {
// Drawing.
int tz_gfx_init(int* outSize);
int tz_gfx_renderer();
void tz_sheet_picture(int id, const char* name, int later);
void tz_sheet_pixels(int id, const std::uint8_t* rgba, int width, int height);
int tz_sheets_pending();
void tz_text_define(int id, const char* text, float sizePx, int bold, int outlinePx, float fitWidth, int align,
                    float* out);
void tz_text_forget(int id);
int tz_present(const float* verts, int quads, const int* batches, int batchCount, float r, float g, float b);
int tz_capture(std::uint8_t* out);
// Starts a PNG of the last frame at path; tz_capture_png_done(id, status) follows. 0: cannot.
int tz_capture_png(int id, const char* path);
// Sound.
int tz_audio_init();
void tz_audio_buffer(int id, const float* samples, int count);
void tz_audio_drop(int id);
int tz_audio_play(int voice, int buffer, float volume, int loop);
void tz_audio_stop(int voice);
void tz_audio_pause(int voice);
void tz_audio_resume(int voice);
void tz_audio_volume(int voice, float volume);
int tz_audio_playing(int voice);
// Input and time.
void tz_input_init();
double tz_unix_seconds();
int tz_utc_offset();
// Local storage.
int tz_storage_get(const char* key, char** out);
int tz_storage_set(const char* key, const char* value);
void tz_storage_remove(const char* key);
// Platform services.
int tz_online();
int tz_open_url(const char* url);
void tz_theme_colour(int rgb);
char* tz_page_address();
int tz_share(const char* text, const char* title, const char* path, const char* mime, const char* link);
void tz_log_event(const char* json);
}
