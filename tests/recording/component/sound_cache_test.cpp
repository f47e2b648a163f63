// The decoded playback sounds: read once, read again when the file changes, the least
// recently used given up at the limit, and the next sounds of a list decoded ahead.
#include "recording/component/sound_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "recording/component/sound_helpers.h"
#include "recording/component/wav_files.h"
#include "support/wait.h"

namespace {

using tirra::rec::SoundCache;
using tirra::test::burst;
using tirra::test::Samples;
using tirra::test::writeWav;

class SoundCacheTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const Samples& s) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeWav(path, s));
    return path;
  }
  static std::vector<float> asFloats(const Samples& s) {
    std::vector<float> f;
    for (std::int16_t v : s) f.push_back(static_cast<float>(v) / 32768.0f);
    return f;
  }
  QTemporaryDir dir;
};

TEST_F(SoundCacheTest, ASoundIsDecodedOnceAndAgainWhenItsFileChanges) {
  SoundCache cache;
  const Samples first = burst(4410, 12000, 10);
  const QString a = write("a.wav", first);
  const SoundCache::Sound one = cache.get(a);
  ASSERT_TRUE(one.samples) << one.error.toStdString();
  EXPECT_EQ(*one.samples, asFloats(first));
  EXPECT_EQ(cache.get(a).samples, one.samples) << "the same decoded sound, not read again";
  EXPECT_TRUE(cache.holds(a));

  const Samples second = burst(2205, -9000, 5);
  write("a.wav", second);  // another length: another size on disk
  EXPECT_FALSE(cache.holds(a));
  const SoundCache::Sound two = cache.get(a);
  ASSERT_TRUE(two.samples);
  EXPECT_EQ(*two.samples, asFloats(second));
  EXPECT_EQ(*one.samples, asFloats(first)) << "a playback under way keeps the sound it has";
  EXPECT_EQ(cache.bytesHeld(), second.size() * sizeof(float));
}

// What the WAV check said of a held file is known without reading it again; a file cut
// short after its header still decodes, and is known to be refused.
TEST_F(SoundCacheTest, AHeldFilesWavCheckIsKnownUntilTheFileChanges) {
  SoundCache cache;
  const QString good = write("good.wav", burst(4410, 1000, 1));
  const QString cut = write("cut.wav", burst(4410, 2000, 1));
  ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() - 100));
  EXPECT_FALSE(cache.knownRefusal(good).has_value()) << "not decoded yet";
  cache.get(good);
  ASSERT_TRUE(cache.get(cut).samples) << "the sound before the cut decodes";
  EXPECT_EQ(cache.knownRefusal(good), QString());
  ASSERT_TRUE(cache.knownRefusal(cut).has_value());
  EXPECT_EQ(*cache.knownRefusal(cut), tirra::rec::unplayableWavReason(cut));
  EXPECT_FALSE(cache.knownRefusal(cut)->isEmpty());
  write("good.wav", burst(2205, 1000, 1));
  EXPECT_FALSE(cache.knownRefusal(good).has_value()) << "changed on disk: to be read again";
}

TEST_F(SoundCacheTest, WhatCannotBePlayedSaysWhyAndIsNotHeld) {
  SoundCache cache;
  const SoundCache::Sound missing = cache.get(dir.filePath("gone.wav"));
  EXPECT_FALSE(missing.samples);
  EXPECT_TRUE(missing.error.startsWith("sound file not found")) << missing.error.toStdString();
  QFile junk(dir.filePath("junk.wav"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a sound");
  junk.close();
  EXPECT_TRUE(cache.get(junk.fileName()).error.startsWith("cannot read sound file"));
  EXPECT_EQ(cache.bytesHeld(), 0u);
}

// Three sounds of 4410 samples (17640 bytes each) under a limit that holds two.
TEST_F(SoundCacheTest, AtTheLimitTheSoundUsedLeastRecentlyGoes) {
  SoundCache cache(2 * 4410 * sizeof(float));
  const QString a = write("a.wav", burst(4410, 1000, 1));
  const QString b = write("b.wav", burst(4410, 2000, 1));
  const QString c = write("c.wav", burst(4410, 3000, 1));
  cache.get(a);
  cache.get(b);
  cache.get(a);  // a is used again: b is now the oldest
  cache.get(c);
  EXPECT_TRUE(cache.holds(a));
  EXPECT_FALSE(cache.holds(b));
  EXPECT_TRUE(cache.holds(c));
  EXPECT_EQ(cache.bytesHeld(), 2 * 4410 * sizeof(float));
  // A sound larger than the whole limit is played but not held, and pushes nothing out.
  const QString big = write("big.wav", burst(3 * 4410, 4000, 1));
  EXPECT_TRUE(cache.get(big).samples);
  EXPECT_FALSE(cache.holds(big));
  EXPECT_TRUE(cache.holds(a) && cache.holds(c));
}

TEST_F(SoundCacheTest, APreloadDecodesInOrderUntilItsBudgetIsUsed) {
  SoundCache cache;
  const QString a = write("a.wav", burst(4410, 1000, 1));
  const QString b = write("b.wav", burst(4410, 2000, 1));
  const QString c = write("c.wav", burst(4410, 3000, 1));
  const QString gone = dir.filePath("gone.wav");
  // A file that cannot be read takes nothing of the budget; a and b fill it.
  cache.preload(3, {gone, a, b, c}, 2 * 4410 * sizeof(float));
  ASSERT_TRUE(tirra::test::waitFor([&] { return cache.idle(); }));
  EXPECT_TRUE(cache.holds(a));
  EXPECT_TRUE(cache.holds(b));
  EXPECT_FALSE(cache.holds(c));
  // A list moved on: the next preload of it decodes what is new.
  cache.preload(3, {b, c}, 2 * 4410 * sizeof(float));
  ASSERT_TRUE(tirra::test::waitFor([&] { return cache.idle(); }));
  EXPECT_TRUE(cache.holds(c));
}

}  // namespace
