/*
 * Turns the station's facts into open conditions, and open conditions into beginnings and endings.
 * evaluate() keeps no state: it holds each fact against its threshold and builds the list anew at
 * every call. Tracker::update() compares that list with the one it kept from the call before,
 * matching by identity and severity, so it must be given the full list each time. The conditions
 * it keeps are what worstOf() and lightName() can then reduce to one colour for a light.
 */
#include "health/rules/health_rules.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tirra::health {

namespace {

std::string channelName(int c) { return "Channel " + std::to_string(c + 1); }

// "for 4 h 10 min", "for 12 min", "for 75 s"
std::string lasting(std::int64_t seconds) {
  // Each unit is kept up to two of the next, and the rest is cut off, not rounded: 119 gives "119
  // s", 150 gives "2 min", 7199 gives "119 min" and 7200 gives "2 h 0 min".
  if (seconds < 120) return "for " + std::to_string(seconds) + " s";
  const std::int64_t minutes = seconds / 60;
  if (minutes < 120) return "for " + std::to_string(minutes) + " min";
  return "for " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string fixed(double v, int decimals) {
  // snprintf cuts what does not fit and still ends the string, so a huge value is shortened and
  // does not overrun the buffer.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

Condition make(Kind kind, int channel, Severity severity, std::int64_t since, std::string text,
               std::string detail = {}) {
  return Condition{kind, channel, severity, since, std::move(text), std::move(detail)};
}

}  // namespace

// These words are also part of Condition::identity(), so two kinds must not share a name. The
// switch has no default; a value outside the enum falls through to "unknown".
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::ChannelSilent: return "channel silent";
    case Kind::InputDead: return "input dead";
    case Kind::InputClipping: return "input clipping";
    case Kind::DeviceFailed: return "device failed";
    case Kind::KeyStuck: return "key stuck";
    case Kind::FolderNotWritable: return "folder not writable";
    case Kind::DiskLow: return "disk low";
    case Kind::RowsWaiting: return "rows waiting";
    case Kind::TickBehind: return "tick behind";
    case Kind::KeySilent: return "key silent";
    case Kind::SessionPlayedNothing: return "session played nothing";
    case Kind::ServerAway: return "server away";
  }
  return "unknown";
}

const char* severityName(Severity severity) { return severity == Severity::Alarm ? "alarm" : "warning"; }

// For example "key stuck|2|key 1" for the third channel. The text is left out because its
// durations change from look to look, and the severity because the tracker compares it separately.
std::string Condition::identity() const {
  return std::string(kindName(kind)) + "|" + std::to_string(channel) + "|" + detail;
}

// Where the facts hold a starting time, it becomes the condition's since. Clipping, folders and
// the tick have none and pass `now`; the tracker then keeps the since of the first evaluation that
// found them.
std::vector<Condition> evaluate(const StationFacts& facts, const Settings& settings, std::int64_t now) {
  std::vector<Condition> open;
  for (int c = 0; c < 10; ++c) {
    const ChannelFacts& ch = facts.channels[c];
    const std::string name = channelName(c);
    // Since is the moment the limit was reached, not the last recording: kept at 1000 with 4 hours
    // allowed, it opens at 15400 with that as its since, while the text counts from 1000. Lights
    // going off closes it.
    if (ch.recordingOn && facts.lightsOn && ch.lastKeptAt > 0 &&
        now - ch.lastKeptAt >= std::int64_t(settings.silentHours) * 3600)
      open.push_back(make(Kind::ChannelSilent, c, Severity::Warning, ch.lastKeptAt + settings.silentHours * 3600,
                          name + ": no recording kept " + lasting(now - ch.lastKeptAt)));
    // Here since is when the flatness began, so the condition opens with a since already
    // deadMinutes old.
    if (ch.recordingOn && ch.flatSince > 0 && now - ch.flatSince >= std::int64_t(settings.deadMinutes) * 60)
      open.push_back(make(Kind::InputDead, c, Severity::Alarm, ch.flatSince,
                          name + ": the input is flat (silent or below -80 dBFS) " + lasting(now - ch.flatSince)));
    // Strictly above the limit: exactly 1.0 % opens nothing at the default.
    if (ch.recordingOn && ch.clippedPercent > settings.clippedPercent)
      open.push_back(make(Kind::InputClipping, c, Severity::Warning, now,
                          name + ": " + fixed(ch.clippedPercent, 1) + " % of the last minute's samples at full scale"));
    if (ch.deviceFailedSince > 0)
      open.push_back(make(Kind::DeviceFailed, c, Severity::Alarm, ch.deviceFailedSince,
                          name + ": its sound device failed; it is being opened again"));
    // Not tied to recording, so a stuck key is told on an idle channel too. The detail keeps the
    // two keys of a channel apart as separate conditions.
    for (int k = 0; k < 2; ++k) {
      const std::int64_t pressed = ch.keyPressedSince[k];
      if (pressed > 0 && now - pressed >= settings.keyStuckSeconds)
        open.push_back(make(Kind::KeyStuck, c, Severity::Warning, pressed,
                            name + ": key " + std::to_string(k + 1) + " pressed " + lasting(now - pressed),
                            "key " + std::to_string(k + 1)));
    }
  }
  for (const FolderFacts& f : facts.folders) {
    const std::string name = channelName(f.channel);
    // A folder that cannot be written gets this one condition; how much room it has is not looked
    // at.
    if (!f.writable) {
      open.push_back(make(Kind::FolderNotWritable, f.channel, Severity::Alarm, now,
                          name + ": " + f.path + " cannot be written" + (f.whyNot.empty() ? "" : ": " + f.whyNot),
                          f.path));
      continue;
    }
    // Free space unknown, or no measured filling: there is no rate to divide by, so nothing is
    // said.
    if (f.freeBytes < 0 || f.bytesPerHour <= 0) continue;
    // With 60 GB free and 5 GB an hour, 12 hours are left: under 24, so a warning, and not under
    // 1, so no alarm. Exactly 24 opens nothing.
    const double hoursLeft = double(f.freeBytes) / f.bytesPerHour;
    if (hoursLeft >= settings.diskWarningHours) continue;
    const Severity s = hoursLeft < settings.diskAlarmHours ? Severity::Alarm : Severity::Warning;
    open.push_back(make(Kind::DiskLow, f.channel, s, now,
                        name + ": " + f.path + " has room for " + fixed(hoursLeft, 1) +
                            " h of recording at today's rate",
                        f.path));
  }
  if (facts.rowsWaitingSince > 0 && now - facts.rowsWaitingSince >= std::int64_t(settings.rowsWaitingMinutes) * 60)
    open.push_back(make(Kind::RowsWaiting, -1, Severity::Warning, facts.rowsWaitingSince,
                        std::to_string(facts.rowsWaiting) + " key-peck rows wait for the database " +
                            lasting(now - facts.rowsWaitingSince)));
  for (const SessionFacts& s : facts.sessions) {
    if (s.windowEndedAt == 0) continue;
    const std::string name = channelName(s.channel) + ": session " + std::to_string(s.session + 1) + " (" +
                             s.window + ")";
    const std::string detail = "session " + std::to_string(s.session + 1);
    // This and the next rule can both hold for one session. They share the detail, and the kind
    // keeps their identities apart.
    if (s.playedNothing)
      open.push_back(make(Kind::SessionPlayedNothing, s.channel, Severity::Warning, s.windowEndedAt,
                          name + " began and played nothing all its window", detail));
    // Silence counts only against a bird known to peck: 0 today after 40 the day before opens it,
    // while 0 after 0, or a day before that was not seen, does not.
    if (s.keyed && s.pecksInWindow == 0 && s.pecksDayBefore && *s.pecksDayBefore > 0)
      open.push_back(make(Kind::KeySilent, s.channel, Severity::Warning, s.windowEndedAt,
                          name + " passed with no peck on its key; the day before the bird pecked " +
                              std::to_string(*s.pecksDayBefore) + (*s.pecksDayBefore == 1 ? " time" : " times"),
                          detail));
  }
  if (facts.serverAwaySince > 0 && now - facts.serverAwaySince >= std::int64_t(settings.serverAwayMinutes) * 60)
    open.push_back(make(Kind::ServerAway, -1, Severity::Alarm, facts.serverAwaySince,
                        "the database server does not answer " + lasting(now - facts.serverAwaySince) +
                            (facts.serverWhy.empty() ? "" : ": " + facts.serverWhy)));
  // The share is absent until a full minute of ticks has been seen, and absent means no condition.
  if (facts.tickHeldPercent && *facts.tickHeldPercent < settings.tickHeldPercent)
    open.push_back(make(Kind::TickBehind, -1, Severity::Warning, now,
                        "the keys' tick ran " + fixed(*facts.tickHeldPercent, 1) + " % of its ticks in the last minute"));
  return open;
}

// Endings are listed before beginnings. A disk warning that becomes an alarm thus gives the
// warning's end, then the alarm's beginning, both with the same identity.
std::vector<Tracker::Change> Tracker::update(const std::vector<Condition>& open, std::int64_t now) {
  std::vector<Change> changes;
  auto same = [](const Condition& a, const Condition& b) {
    return a.identity() == b.identity() && a.severity == b.severity;
  };
  std::vector<Condition> next;
  for (const Condition& was : open_) {
    const auto still = std::find_if(open.begin(), open.end(), [&](const Condition& c) { return same(c, was); });
    if (still == open.end()) {
      changes.push_back({was, false, now});
    } else {
      // Kept as it began (its since), with the words of now.
      Condition kept = was;
      // Only the words are renewed. Taking the new condition whole would move since forward at
      // every look for the rules that pass `now`.
      kept.text = still->text;
      next.push_back(kept);
    }
  }
  for (const Condition& c : open) {
    const bool known = std::any_of(open_.begin(), open_.end(), [&](const Condition& was) { return same(c, was); });
    if (known) continue;
    // The beginning can lie before this update: an input found flat after 10 minutes is reported
    // as begun 10 minutes ago.
    changes.push_back({c, true, c.since > 0 ? c.since : now});
    next.push_back(c);
  }
  // Replaced only now, because both loops above compare against the conditions of the last update.
  open_ = std::move(next);
  return changes;
}

const char* lightName(std::optional<Severity> worst) {
  if (!worst) return "green";
  return *worst == Severity::Alarm ? "red" : "amber";
}

// Goes through the whole list, since an alarm may stand after a warning. Empty means nothing is
// open for that channel, which lightName() turns into "green".
std::optional<Severity> worstOf(const std::vector<Condition>& open, int channel) {
  std::optional<Severity> worst;
  for (const Condition& c : open) {
    if (c.channel != channel) continue;
    if (!worst || c.severity == Severity::Alarm) worst = c.severity;
  }
  return worst;
}

}  // namespace tirra::health
