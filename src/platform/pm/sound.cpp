// Tones for DosBeep and WinAlarm on the host's sound device, when the program runs in a real
// window and a device can be opened. The tone is queued and plays while the program goes on.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../dos/dosprocess.h"
#include "alarmwatch.h"
#include "pmwin.h"
#include "winstate.h"

namespace platform::pm::detail {

namespace {

constexpr int kRate = 22050;
SDL_AudioDeviceID g_device = 0;
bool g_enabled = false;  // a real session: try the device at the first tone
bool g_tried = false;

// Whether this machine has anything to play on (a sound card or a sound server); without
// one, opening a device only fills standard error with the sound library's complaints.
bool SoundAvailable() {
  if (access("/dev/snd", F_OK) == 0) return true;
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (run == nullptr) return false;
  std::string dir = run;
  return access((dir + "/pulse/native").c_str(), F_OK) == 0 ||
         access((dir + "/pipewire-0").c_str(), F_OK) == 0;
}

void OpenDevice() {
  g_tried = true;
  if (!SoundAvailable() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (g_device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Play(ULONG frequency, ULONG duration) {
  if (!g_enabled || frequency == 0) return;
  if (!g_tried) OpenDevice();
  if (g_device == 0) return;
  if (duration > 2000) duration = 2000;  // nobody wants a longer beep queued behind the app
  size_t samples = static_cast<size_t>(kRate) * duration / 1000;
  std::vector<int16_t> wave(samples);
  double period = static_cast<double>(kRate) / frequency;
  for (size_t i = 0; i < samples; ++i)
    wave[i] = std::fmod(static_cast<double>(i), period) < period / 2 ? 3000 : -3000;
  SDL_QueueAudio(g_device, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(g_device, 0);
}

}  // namespace

void StartSound() {
  if (S().headless != nullptr) return;  // tests read the recorded beeps instead
  g_enabled = true;
  platform::dos::SetBeepHook(Play);
}

void StopSound() {
  platform::dos::SetBeepHook(nullptr);
  g_enabled = false;
  g_tried = false;
  if (g_device == 0) return;
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AlarmTone(ULONG type) {
  // warning, note, error: three pitches of a short beep
  static const ULONG kPitch[] = {880, 660, 440};
  if (type <= WA_ERROR) Play(kPitch[type], 100);
}

}  // namespace platform::pm::detail

using namespace platform::pm::detail;

namespace {
platform::pm::AlarmWatcher* g_alarmWatcher = nullptr;
}  // namespace

void platform::pm::SetAlarmWatcher(AlarmWatcher* watcher) { g_alarmWatcher = watcher; }

BOOL WinAlarm(HWND, ULONG rgfType) {
  if (rgfType > WA_ERROR) return FALSE;
  if (g_alarmWatcher != nullptr) g_alarmWatcher->Alarmed(rgfType);
  AlarmTone(rgfType);
  return TRUE;
}
