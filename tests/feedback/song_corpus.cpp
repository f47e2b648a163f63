/*
 * Synthesizes birdsong sample by sample and notes where each target, similar syllable and cage
 * noise lies. makeBird draws a motif, render sings it into one growing buffer and then lays hiss,
 * flaps and clicks over the whole, and cutExamples slices targets out by render's marks. Each of
 * the three starts its own Random from a seed and keeps nothing between calls. The result
 * therefore hangs on the order and number of draws: one added, dropped or moved changes whatever
 * is drawn after it.
 */
#include "feedback/song_corpus.h"

#include <algorithm>
#include <cmath>

namespace tirra::feedback::corpus {

namespace {

// A small generator of our own (splitmix64): the standard library's distributions differ
// from one library to the next, and the corpus must not.
struct Random {
  std::uint64_t state;
  explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  // Relies on unsigned arithmetic wrapping at 64 bits; with a signed type the overflow would be
  // undefined.
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
  // can be 0 but never 1.
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // A factor around 1: a share of 0.07 gives 0.93 to 1.07.
  double plusMinus(double share) { return 1.0 + between(-share, share); }
  // Roughly normal, cheap: the sum of four uniforms, unit variance.
  float noise() { return float((uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508); }
};

Syllable randomSyllable(Random& rnd, double durationS) {
  Syllable s;
  s.durationS = durationS;
  const double f0 = rnd.between(1800, 4200);
  s.f0StartHz = f0;
  s.f0EndHz = f0 * rnd.between(0.75, 1.3);
  s.fmDepth = rnd.between(0, 0.06);
  s.fmRateHz = rnd.between(20, 80);
  // The ceiling for the next harmonic, shrinking at each step: the first lies in 0.4 to 1.0, the
  // second in 0.12 to 0.7.
  double a = 1;
  for (double& h : s.harmonics) {
    h = a * rnd.between(0.4, 1.0);
    a *= rnd.between(0.3, 0.7);
  }
  // The longest fades add up to 23 ms, less than the shortest syllable makeBird asks for, 30 ms.
  s.attackS = rnd.between(0.003, 0.008);
  s.releaseS = rnd.between(0.005, 0.015);
  return s;
}

// One rendition of a syllable added into out[at..), peaking at `peak`.
void sing(const Syllable& s, double pitch, double duration, double peak, double sampleRate, std::vector<float>& out,
          std::size_t at) {
  // render repeats this same truncation to place its marks, so the two must change together.
  const std::size_t n = std::size_t(duration * sampleRate);
  if (out.size() < at + n) out.resize(at + n, 0.0f);
  double total = 0;
  for (double h : s.harmonics) total += h;
  // Dividing by the summed amplitudes keeps the sum within the peak even if all harmonics crest at
  // once. At least one amplitude must be above zero.
  const double gain = peak / total;
  double phase = 0;
  const double nyquist = sampleRate / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / sampleRate;
    const double u = t / duration;
    const double f0 =
        pitch * (s.f0StartHz + (s.f0EndHz - s.f0StartHz) * u) * (1 + s.fmDepth * std::sin(2 * M_PI * s.fmRateHz * t));
    // The phase is summed step by step because the frequency moves; sin(2 * pi * f * t) with a
    // changing f would give the wrong pitch.
    phase += 2 * M_PI * f0 / sampleRate;
    double env = 1;
    if (t < s.attackS) env = 0.5 - 0.5 * std::cos(M_PI * t / s.attackS);
    const double left = duration - t;
    // The smaller of the two fades wins, so they may overlap in a short syllable without a jump.
    if (left < s.releaseS) env = std::min(env, 0.5 - 0.5 * std::cos(M_PI * left / s.releaseS));
    double v = 0;
    // Harmonics at or above half the sample rate would fold back as false tones. At 44100 Hz and a
    // fundamental of 5000 Hz the fourth, 20000, is kept and the fifth, 25000, dropped.
    for (int h = 0; h < 5; ++h)
      if (s.harmonics[h] > 0 && f0 * (h + 1) < nyquist) v += s.harmonics[h] * std::sin((h + 1) * phase);
    out[at + i] += float(gain * env * v);
  }
}

}  // namespace

Bird makeBird(std::uint64_t seed, int syllables) {
  Random rnd(seed);
  Bird b;
  syllables = std::clamp(syllables, 4, 6);
  // Never the first or last syllable: with 5, the remainder is 0 to 2 and the target 1 to 3. The
  // clamp above also keeps the divisor from reaching zero.
  b.target = 1 + int(rnd.next() % std::uint64_t(syllables - 2));
  for (int i = 0; i < syllables; ++i) {
    // Even stretched by render's default 7 %, a 42 ms target stays under 45 ms.
    const double d = i == b.target ? rnd.between(0.036, 0.042) : rnd.between(0.03, 0.15);
    b.song.push_back(randomSyllable(rnd, d));
    b.gapsS.push_back(rnd.between(0.02, 0.05));
  }
  // A reference into the vector, so the song must not grow while it is in use.
  Syllable& t = b.song[std::size_t(b.target)];
  // A target with a clear sweep, so that a sweep the other way is a near miss.
  t.f0EndHz = t.f0StartHz * (rnd.uniform() < 0.5 ? 1.3 : 0.75);
  // Like the target: its shape 15 % higher; its shape 13 % lower with a flatter sweep.
  Syllable higher = t;
  higher.f0StartHz *= 1.15;
  higher.f0EndHz *= 1.15;
  Syllable flatter = t;
  flatter.f0StartHz *= 0.87;
  // With a target from 3000 to 3900 Hz this one runs from 2610 to 2610 + 0.4 * 900 * 0.87, about
  // 2923 Hz.
  flatter.f0EndHz = flatter.f0StartHz + 0.4 * (t.f0EndHz - t.f0StartHz) * 0.87;
  b.similar = {higher, flatter};
  return b;
}

double Recording::seconds() const { return double(samples.size()) / sampleRate; }

Recording render(const Bird& bird, const RenderSettings& s) {
  Random rnd(s.seed);
  Recording r;
  r.sampleRate = s.sampleRate;
  const double sr = s.sampleRate;
  const double peak = std::pow(10.0, s.levelDb / 20);
  std::size_t at = std::size_t(s.leadS * sr);
  std::vector<float>& out = r.samples;
  for (int song = 0; song < s.songs; ++song) {
    // Drawn even when the share is 0, which no draw can fall below.
    const bool withoutTarget = rnd.uniform() < s.withoutTargetShare;
    for (std::size_t i = 0; i < bird.song.size(); ++i) {
      const bool isTarget = int(i) == bird.target;
      const Syllable& syl = isTarget && withoutTarget ? bird.similar[rnd.next() % bird.similar.size()] : bird.song[i];
      const double duration = syl.durationS * rnd.plusMinus(s.timingJitter);
      const double pitch = rnd.plusMinus(s.pitchJitter);
      // Up to 2 dB either side, so a syllable can be given 1.26 times the set peak.
      const double level = peak * std::pow(10.0, rnd.between(-2, 2) / 20);
      sing(syl, pitch, duration, level, sr, out, at);
      const std::size_t n = std::size_t(duration * sr);
      if (isTarget && !withoutTarget) {
        r.targetBegins.push_back(at);
        r.targetEnds.push_back(at + n);
      } else if (isTarget) {
        r.similarEnds.push_back(at + n);
      }
      at += n + std::size_t(bird.gapsS[i] * rnd.plusMinus(s.timingJitter) * sr);
      if (isTarget && s.similarInMotif) {
        // Takes turns by song: the higher one in even songs, the flatter one in odd.
        const Syllable& like = bird.similar[std::size_t(song) % bird.similar.size()];
        const double d = like.durationS * rnd.plusMinus(s.timingJitter);
        sing(like, rnd.plusMinus(s.pitchJitter), d, level, sr, out, at);
        at += std::size_t(d * sr);
        r.similarEnds.push_back(at);
        at += std::size_t(bird.gapsS[i] * sr);
      }
    }
    at += std::size_t(s.pauseS * rnd.between(0.5, 1.5) * sr);
  }
  // Adds the last pause, which sing never wrote, so that the noise below covers it too.
  out.resize(at, 0.0f);

  // The song's RMS over its sound, for the hiss's level.
  double sq = 0;
  // Only samples above 5 % of the peak count, or the silences would pull the level down. This must
  // come before the hiss is added.
  std::size_t loud = 0;
  for (float v : out)
    if (std::fabs(v) > peak * 0.05) {
      sq += double(v) * v;
      ++loud;
    }
  const double songRms = loud ? std::sqrt(sq / double(loud)) : peak / 2;
  const float hiss = float(songRms * std::pow(10.0, -s.snrDb / 20));
  // Broadband hiss, tilted down a little (more low than high, as a cage's fans give).
  float low = 0;
  for (float& v : out) {
    const float w = rnd.noise();
    low = 0.7f * low + 0.3f * w;
    v += hiss * (0.6f * w + 0.8f * low);
  }
  // These draws come last, so turning the events off leaves song and hiss as they were for the
  // same seed.
  if (s.cageEvents) {
    // Wing flaps: 60-120 ms of low-heavy noise fluttering at 15-25 Hz, every 2-6 s.
    for (double t = rnd.between(0.5, 3); t * sr < double(out.size()); t += rnd.between(2, 6)) {
      const std::size_t begin = std::size_t(t * sr), n = std::size_t(rnd.between(0.06, 0.12) * sr);
      const double rate = rnd.between(15, 25), level = peak * rnd.between(0.2, 0.8);
      r.flaps.push_back({begin, std::min(out.size(), begin + n)});
      float lp = 0;
      for (std::size_t i = 0; i < n && begin + i < out.size(); ++i) {
        const double tt = double(i) / sr;
        lp = 0.85f * lp + 0.15f * rnd.noise();
        // One half-sine swell over the whole flap, multiplied by a flutter between 0 and 1.
        const double env = std::sin(M_PI * double(i) / double(n)) * (0.5 + 0.5 * std::sin(2 * M_PI * rate * tt));
        out[begin + i] += float(level * env * 2.5) * lp;
      }
    }
    // Clicks: a beak or a claw on the cage, 1-3 ms decaying bursts, every 0.5-2.5 s.
    for (double t = rnd.between(0.1, 1); t * sr < double(out.size()); t += rnd.between(0.5, 2.5)) {
      const std::size_t begin = std::size_t(t * sr), n = std::size_t(rnd.between(0.001, 0.003) * sr);
      const double level = peak * rnd.between(0.3, 1.0);
      r.clicks.push_back({begin, std::min(out.size(), begin + n)});
      for (std::size_t i = 0; i < n && begin + i < out.size(); ++i)
        out[begin + i] += float(level * std::exp(-5.0 * double(i) / double(n))) * rnd.noise();
    }
  }
  // Syllables, hiss and events add up and may pass full scale, so the limit comes after them all.
  for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
  return r;
}

std::vector<std::vector<float>> cutExamples(const Recording& r, int count, double sampleRate, std::uint64_t seed,
                                           double marginMs) {
  Random rnd(seed);
  std::vector<std::vector<float>> out;
  for (int i = 0; i < count && std::size_t(i) < r.targetEnds.size(); ++i) {
    const long margin = long(marginMs / 1000 * sampleRate);
    // Signed on purpose: a begin near the start can move below zero, where an unsigned value would
    // wrap. The margin must stay under half a target's length, or begin could pass end.
    const long b = std::max(0L, long(r.targetBegins[std::size_t(i)]) + long(rnd.between(-1, 1) * double(margin)));
    const long e = std::min(long(r.samples.size()), long(r.targetEnds[std::size_t(i)]) + long(rnd.between(-1, 1) * double(margin)));
    out.emplace_back(r.samples.begin() + b, r.samples.begin() + e);
  }
  return out;
}

}  // namespace tirra::feedback::corpus
