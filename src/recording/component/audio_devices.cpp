/*
 * Counts the live sessions so that PortAudio starts with the first and stops with the last, copies
 * its device table into plain records, and matches stored module and device identifiers against
 * such a list. Listing needs a session that came up well; the lookups and descriptions below work
 * on the strings and lists passed in and touch no PortAudio state. The two reason functions share
 * one helper, which builds on the lookup and returns an empty string when the device can be used.
 */
#include "recording/component/audio_devices.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <dlfcn.h>

#include <QRegularExpression>

#include <cstdarg>
#include <mutex>

#include "recording/component/song_files.h"

namespace tirra::rec {

namespace {

std::mutex g_mutex;
int g_users = 0;
// The outcome of the latest initialisation. Sessions opened while others live copy it instead of
// trying again, so a failure lasts until the count is back at zero.
PaError g_initResult = paNoError;

// ALSA reports every device it probes and cannot open on stderr; the station shows
// device problems on the channel's view instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// PortAudio also probes for a JACK server, and the JACK library says on stderr that none
// runs. Its message hooks are looked up at run time: the station does not need JACK.
void quietJack(const char*) {}
void silenceJack() {
  using SetFunction = void (*)(void (*)(const char*));
  // RTLD_DEFAULT searches only what is already loaded; without JACK the lookup gives null and the
  // name is skipped.
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
    if (auto set = reinterpret_cast<SetFunction>(dlsym(RTLD_DEFAULT, name))) set(quietJack);
}

}  // namespace

AudioSession::AudioSession() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_users == 0) {
    // Both silencers go in before Pa_Initialize, because the probing that prints happens inside
    // that call.
    snd_lib_error_set_handler(quietAlsa);
    silenceJack();
    g_initResult = Pa_Initialize();
  }
  // Counted even after a failed start, since the destructor lowers the count for every session.
  ++g_users;
  ok_ = g_initResult == paNoError;
  if (!ok_) error_ = QString::fromUtf8(Pa_GetErrorText(g_initResult));
}

AudioSession::~AudioSession() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The count drops first, whatever the result; Pa_Terminate may only pair with a Pa_Initialize
  // that succeeded.
  if (--g_users == 0 && g_initResult == paNoError) Pa_Terminate();
}

QList<AudioDevice> AudioSession::devices() const {
  QList<AudioDevice> out;
  if (!ok_) return out;
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || (info->maxInputChannels <= 0 && info->maxOutputChannels <= 0)) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    AudioDevice d;
    d.index = i;
    d.module = api ? QString::fromUtf8(api->name) : QString();
    d.name = QString::fromUtf8(info->name);
    d.maxInputs = info->maxInputChannels;
    d.maxOutputs = info->maxOutputChannels;
    // PortAudio gives seconds: 0.0087 becomes 8.7 ms.
    d.lowOutputLatencyMs = 1000.0 * info->defaultLowOutputLatency;
    out.append(d);
  }
  return out;
}

bool isUnsetId(const QString& id) {
  const QString t = id.trimmed();
  return t.isEmpty() || t == QStringLiteral("0");
}

std::optional<AudioDevice> findDevice(const QList<AudioDevice>& devices, const QString& module,
                                      const QString& name) {
  // The name must match exactly, without trimming. With an unset module the first match in list
  // order wins, even if another host API lists the same name.
  for (const AudioDevice& d : devices)
    if (d.name == name && (isUnsetId(module) || d.module == module)) return d;
  return std::nullopt;
}

QByteArray alsaDeviceName(const QString& module, const QString& name) {
  if (!isUnsetId(module) && module != QStringLiteral("ALSA")) return {};
  const QString n = name.trimmed();
  if (isUnsetId(n)) return {};
  // Anchored at the end, so only a closing "(hw:N,M)" counts: "Card: Codec (hw:1,0)" gives
  // "hw:1,0", while "default" passes unchanged.
  static const QRegularExpression card(QStringLiteral("\\((hw:\\d+,\\d+)\\)$"));
  const QRegularExpressionMatch m = card.match(n);
  return (m.hasMatch() ? m.captured(1) : n).toUtf8();
}

QString inputDescription(const QString& module, const QString& device, std::int32_t channel) {
  if (isFileInput(module)) return fileInputDescription(device, channel);
  if (isUnsetId(device)) return QStringLiteral("invalid: no input chosen");
  const QString where = isUnsetId(module) ? device : device + QStringLiteral(" (") + module + ')';
  // Channels are stored from 0 and shown from 1; widening before the addition keeps the largest
  // 32-bit value from overflowing.
  return QStringLiteral("%1, input %2").arg(where).arg(static_cast<qint64>(channel) + 1);
}

QString outputDescription(const QString& module, const QString& device, std::int32_t channel) {
  if (isUnsetId(device)) return QStringLiteral("no output chosen");
  const QString where = isUnsetId(module) ? device : device + QStringLiteral(" (") + module + ')';
  return QStringLiteral("%1, output %2").arg(where).arg(static_cast<qint64>(channel) + 1);
}

namespace {
QString reason(const QList<AudioDevice>& devices, const QString& module, const QString& device,
               std::int32_t channel, bool input) {
  const QString kind = input ? QStringLiteral("input") : QStringLiteral("output");
  if (isUnsetId(device)) return QStringLiteral("invalid: no %1 chosen").arg(kind);
  // Tested before the lookup, which would otherwise blame the chosen device for being absent.
  if (devices.isEmpty()) return QStringLiteral("invalid: there is no sound device on this machine");
  const auto d = findDevice(devices, module, device);
  if (!d) return QStringLiteral("invalid: %1 device %2 is not present").arg(kind, device);
  const int available = input ? d->maxInputs : d->maxOutputs;
  // With two inputs, channels 0 and 1 pass; channel 2 is reported as input 3.
  if (channel < 0 || channel >= available)
    return QStringLiteral("invalid: %1 has %2 %3s, %3 %4 does not exist")
        .arg(d->label())
        .arg(available)
        .arg(kind)
        .arg(static_cast<qint64>(channel) + 1);
  return {};
}
}  // namespace

QString unusableInputReason(const QList<AudioDevice>& devices, const QString& module,
                            const QString& device, std::int32_t channel) {
  return reason(devices, module, device, channel, true);
}

QString unusableOutputReason(const QList<AudioDevice>& devices, const QString& module,
                             const QString& device, std::int32_t channel) {
  return reason(devices, module, device, channel, false);
}

}  // namespace tirra::rec
