#pragma once
// The numbers a bird control is spoken to by: the ids of its long, string and float
// values, a few values with a fixed meaning, and the notification codes it raises. The
// numbers are the control's interface, shared with the lab's other programs through the
// channel rows, so they never change; these names only say what each number is.
//
// Each kind is an unscoped enum inside a struct: `LongValue::Threshold` is the plain
// number the control's GetLongValue and SetLongValue take, and the struct can be named
// in a using-declaration.
//
// Plain C++ with no Qt, so the recorder and tools can use it alone.
#include <cstdint>

namespace tirra::rec {

// The longest bird name a channel takes: the bird rows keep 10 characters
// (`settings`.`bird_ID` is char(10)), though the animals register keeps 16.
inline constexpr int kBirdNameLength = 10;

// Ids of the long values (32-bit signed).
struct LongValue {
  enum Id : int {
    State = 0,             // 4 x mode + 1 while active (BirdState)
    Threshold = 2,         // level a gained sample must exceed
    PostThresholdMs = 3,   // recording goes on this long after the sound falls below threshold
    MonitorDisplay = 4,
    RecordingDisplay = 5,  // what the waveform view shows (RecordingView)
    MaxDurationMs = 6,     // a recording is cut at this length
    PeaksToKeep = 7,       // peaks a recording needs to be kept
    Epoch = 8,             // simple-recording epoch command (Epoch)
    HighPassFilter = 9,    // filter before detection; 0 off
    Suspend = 10,          // 1 suspends recording, 0 resumes (Suspend)
    PeakTrigger = 11,      // peaks of one recording that raise Notification::PeaksReached
    Opaque12 = 12,         // read and written back only
    PlaybackVolume = 13,   // 0 loudest, more negative softer
    Opaque14 = 14,         // 32767, set at start-up
    DisplaySpeed = 15,
    DisplayType = 16,      // DisplayType
    PrebufferSamples = 17, // samples kept from before the threshold, 44.1 per ms
    Opaque18 = 18,         // read only
    Opaque19 = 19,         // read only
    InputFormat = 20,
    InputChannel = 21,
    InputPan = 22,
    InputGain = 23,
    Opaque24 = 24,         // read only
    Opaque25 = 25,         // read only
    OutputFormat = 26,
    OutputChannel = 27,
    OutputPan = 28,
    OutputGain = 29,
    OutputPeriod = 30,     // the output's period in frames; 0 for kOutputFramesPerBuffer
    InputPeriod = 31,      // the input's period in frames (answering song); 0 for kFramesPerBuffer
  };
};

// Ids of the string values.
struct StringValue {
  enum Id : int {
    Letter = 0,             // the channel letter, a..j
    TempFolder = 1,         // where recordings are written, stored form (c:\tirra\...)
    PlaybackSound = 2,      // the file TriggerSound plays
    Stage1Folder = 3,       // where kept recordings go, stored form
    BirdName = 5,
    InputDescription = 6,   // read only; begins with "invalid" while no input is chosen
    OutputDescription = 7,  // read only
    MasterLetter = 8,       // a slave records while this channel does
    InputModule = 9,
    InputDevice = 10,
    OutputModule = 11,
    OutputDevice = 12,
  };
};

// Ids of the float values (single precision).
struct FloatValue {
  enum Id : int {
    PeakGain = 0,     // dB, applied for detection only
    InputScaler = 1,  // factor on the recorded sound
  };
};

// Long State: 4 x mode + 1 while the channel is active; modes trigger (0), simple
// recording (1) and slave (2).
struct BirdState {
  enum : std::int32_t {
    TriggerOff = 0,
    Trigger = 1,
    SimpleOff = 4,
    Simple = 5,
    SlaveOff = 8,
    Slave = 9,
  };
};

// Long Epoch: the commands of a simple-recording epoch.
struct Epoch {
  enum : std::int32_t {
    Begin = 1,  // open a new file
    End = 2,    // close the file and keep it
  };
};

// Long Suspend.
struct Suspend {
  enum : std::int32_t {
    Resume = 0,
    Pause = 1,
  };
};

// Long RecordingDisplay: what the waveform view adds to the picture.
struct RecordingView {
  enum : std::int32_t {
    WithStatistics = 2,
    PictureOnly = 3,
  };
};

// Long DisplayType.
struct DisplayType {
  enum : std::int32_t {
    ScrollingWaveform = 1,
    WaveformPlot = 2,
  };
};

// What a bird control reports through OnBirdNotification. The station acts on these
// and ignores every other code. Every TriggerSound is answered exactly once: with
// PlaybackEnded when its sound started (and played to its end, or was cut short by a
// newer sound or by the engine's stop), or with PlaybackNotPlayed when it never started,
// the reason told through OnBirdMessage first.
struct Notification {
  enum Code : int {
    RecordingStarted = 2,   // the threshold was met and a recording has begun
    PeaksReached = 5,       // the peaks of one recording reached long PeakTrigger
    PlaybackEnded = 6,      // the sound started by TriggerSound has finished
    PlaybackNotPlayed = 7,  // the sound asked for never started
  };
};

}  // namespace tirra::rec
