/*
 * Turns a channel's feedback plan into compact JSON and back again. Writing takes the plan as it
 * stands. Reading checks the kinds of the required values before it fills anything, and stops at
 * the first problem with a reason for the user. The examples' sound passes through a pair of
 * helpers that must stay exact mirrors of each other, and the key strings are spelled out once in
 * each direction, so a change to either has to be made on both sides.
 */
#include "feedback/data/plan_json.h"

#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstring>

namespace tirra::feedback {

namespace {

// Writes two bytes a sample, low byte first by explicit shifts, so the text is the same whatever
// the machine's byte order. A sample of 0.5 scales to 16383.5, rounds to 16384 (0x4000) and is
// stored as the bytes 00 40.
QByteArray samplesToBase64(const std::vector<float>& samples) {
  QByteArray bytes(qsizetype(samples.size() * 2), '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The clamp comes before the scaling so that the result stays within 16 bits: 1.5 is stored as
    // 32767 rather than wrapping round to a negative value.
    const long v = std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    bytes[qsizetype(2 * i)] = char(v & 0xff);
    bytes[qsizetype(2 * i + 1)] = char((v >> 8) & 0xff);
  }
  return bytes.toBase64();
}

// The halved size drops an odd last byte, and text that decodes to nothing gives an empty vector,
// which planFromJson takes as a reason to refuse the plan.
std::vector<float> samplesFromBase64(const QByteArray& text) {
  const QByteArray bytes = QByteArray::fromBase64(text);
  std::vector<float> out(std::size_t(bytes.size() / 2));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto lo = std::uint8_t(bytes[qsizetype(2 * i)]);
    const auto hi = std::uint8_t(bytes[qsizetype(2 * i + 1)]);
    // The cast through int16_t brings the sign back: bytes 01 80 make 0x8001, which is -32767 and
    // so -1.0. The divisor has to equal the writer's factor.
    out[i] = float(std::int16_t(std::uint16_t(lo | (hi << 8)))) / 32767.0f;
  }
  return out;
}

}  // namespace

QByteArray planToJson(const FeedbackPlan& p) {
  QJsonArray examples;
  for (const TargetExample& e : p.examples)
    examples.append(QJsonObject{{"file", QString::fromStdString(e.file)},
                                {"startMs", e.startMs},
                                {"endMs", e.endMs},
                                {"samples", QString::fromLatin1(samplesToBase64(e.samples))}});
  const QJsonObject o{{"on", p.on},
                      {"examples", examples},
                      {"threshold", p.threshold},
                      {"refractoryMs", p.refractoryMs},
                      {"catchPercent", p.catchPercent},
                      {"steadyDelayMs", p.steadyDelayMs},
                      {"answer", p.answer == AnswerKind::Noise ? "noise" : "sound"},
                      {"noiseMs", p.noiseMs},
                      {"noiseLevelDb", p.noiseLevelDb},
                      {"soundFile", QString::fromStdString(p.soundFile)},
                      {"fromMinute", p.fromMinute},
                      {"toMinute", p.toMinute},
                      {"onlyInSessions", p.onlyInSessions}};
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// On success *why is left untouched, and it may be null when the caller needs no reason.
std::optional<FeedbackPlan> planFromJson(const QByteArray& json, QString* why) {
  auto fail = [why](const QString& text) -> std::optional<FeedbackPlan> {
    if (why) *why = text;
    return std::nullopt;
  };
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (!doc.isObject()) return fail(QStringLiteral("not a JSON object (%1)").arg(error.errorString()));
  const QJsonObject o = doc.object();
  FeedbackPlan p;
  for (const char* key : {"threshold", "refractoryMs", "catchPercent", "noiseMs", "noiseLevelDb", "fromMinute",
                          "toMinute"})
    if (!o.value(QLatin1String(key)).isDouble()) return fail(QStringLiteral("%1 is missing or not a number").arg(key));
  for (const char* key : {"on", "onlyInSessions"})
    if (!o.value(QLatin1String(key)).isBool()) return fail(QStringLiteral("%1 is missing or not true or false").arg(key));
  const QString answer = o.value("answer").toString();
  if (answer != QLatin1String("noise") && answer != QLatin1String("sound"))
    return fail(QStringLiteral("answer is \"%1\", not noise or sound").arg(answer));
  p.on = o.value("on").toBool();
  p.threshold = o.value("threshold").toDouble();
  p.refractoryMs = o.value("refractoryMs").toDouble();
  p.catchPercent = o.value("catchPercent").toDouble();
  p.steadyDelayMs = o.value("steadyDelayMs").toDouble(0);  // plans saved before it had one: none
  p.answer = answer == QLatin1String("noise") ? AnswerKind::Noise : AnswerKind::Sound;
  p.noiseMs = o.value("noiseMs").toDouble();
  p.noiseLevelDb = o.value("noiseLevelDb").toDouble();
  p.soundFile = o.value("soundFile").toString().toStdString();
  p.fromMinute = o.value("fromMinute").toInt();
  p.toMinute = o.value("toMinute").toInt();
  p.onlyInSessions = o.value("onlyInSessions").toBool();
  // A missing list reads as an empty one, so a plan without a target is still accepted.
  for (const QJsonValue& v : o.value("examples").toArray()) {
    const QJsonObject e = v.toObject();
    TargetExample ex;
    ex.file = e.value("file").toString().toStdString();
    ex.startMs = e.value("startMs").toDouble();
    ex.endMs = e.value("endMs").toDouble();
    ex.samples = samplesFromBase64(e.value("samples").toString().toLatin1());
    // One example without sound refuses the whole plan, not just that example.
    if (ex.samples.empty()) return fail(QStringLiteral("an example of the target holds no sound"));
    p.examples.push_back(std::move(ex));
  }
  return p;
}

}  // namespace tirra::feedback
