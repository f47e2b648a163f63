/*
 * Copies the settings of one recording control into a plain record and back, one call for each
 * value. Callers fill the record from the control, change the few fields they mean to change and
 * write it back whole, as the activation box and the folder edits do. The record is a snapshot and
 * does not follow the control: a value changed there between the read and the write is set back by
 * the write, so the two belong close together.
 */
#include "recording/bird_props.h"

#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"

using tirra::rec::FloatValue;
using tirra::rec::LongValue;
using tirra::rec::StringValue;

// Values are taken in the control's own units, with no conversion or range check; the bars'
// handlers and the panel refresh do the scaling. The pointer must be a live control, as it is used
// unchecked.
void CZT_OCX_BirdProps::readFromBird(const TztBird* b) {
  m_fPeakGain = b->GetFloatValue(FloatValue::PeakGain);
  m_fIOM_InputScaler = b->GetFloatValue(FloatValue::InputScaler);
  m_sID = b->GetStringValue(StringValue::Letter);
  m_sBirdID = b->GetStringValue(StringValue::BirdName);
  m_sTempFilePath = b->GetStringValue(StringValue::TempFolder);
  m_sStage1Folder = b->GetStringValue(StringValue::Stage1Folder);
  m_sWaveFile = b->GetStringValue(StringValue::PlaybackSound);
  m_sMasterID = b->GetStringValue(StringValue::MasterLetter);
  m_sIOM_InputModuleID = b->GetStringValue(StringValue::InputModule);
  m_sIOM_InputDeviceID = b->GetStringValue(StringValue::InputDevice);
  m_sIOM_OutputModuleID = b->GetStringValue(StringValue::OutputModule);
  m_sIOM_OutputDeviceID = b->GetStringValue(StringValue::OutputDevice);
  // The two descriptions travel one way, from the control to the record. active1Click tells an
  // unconfigured input by the start of the first.
  m_sInputDescription = b->GetStringValue(StringValue::InputDescription);
  m_sOutputDescription = b->GetStringValue(StringValue::OutputDescription);
  // Holds mode and activity in one number, 4 x mode + 1 when active, so a change to one must keep
  // the other in mind.
  m_lBirdState = b->GetLongValue(LongValue::State);
  m_lPeakThreshold = b->GetLongValue(LongValue::Threshold);
  // Some fields are named differently from the values they hold: this one is the time after the
  // threshold, and m_lPeakComparator is the number of peaks to keep. Both methods must pair them
  // alike, or a read and write would move a value to another setting.
  m_lPeakRecordDuration = b->GetLongValue(LongValue::PostThresholdMs);
  m_lMonitorDisplay = b->GetLongValue(LongValue::MonitorDisplay);
  m_lRecordingDisplay = b->GetLongValue(LongValue::RecordingDisplay);
  m_lRecordingCutoffMS = b->GetLongValue(LongValue::MaxDurationMs);
  m_lPeakComparator = b->GetLongValue(LongValue::PeaksToKeep);
  m_lPeakHP_Filter = b->GetLongValue(LongValue::HighPassFilter);
  m_lPeakTrigger = b->GetLongValue(LongValue::PeakTrigger);
  m_lValue12 = b->GetLongValue(LongValue::Opaque12);
  // The bar's position times -1000: position 3 is held as -3000.
  m_lPlaybackVolume = b->GetLongValue(LongValue::PlaybackVolume);
  m_lValue14 = b->GetLongValue(LongValue::Opaque14);
  m_lDisplaySpeed = b->GetLongValue(LongValue::DisplaySpeed);
  m_lDisplayType = b->GetLongValue(LongValue::DisplayType);
  // Counted in samples and not milliseconds: 100 ms on the bar is 4410 here.
  m_lPrebufferSamples = b->GetLongValue(LongValue::PrebufferSamples);
  m_lValue18 = b->GetLongValue(LongValue::Opaque18);
  m_lValue19 = b->GetLongValue(LongValue::Opaque19);
  m_lIOM_InputFormatIDX = b->GetLongValue(LongValue::InputFormat);
  m_lIOM_InputChannel = b->GetLongValue(LongValue::InputChannel);
  m_lIOM_InputPan = b->GetLongValue(LongValue::InputPan);
  m_lIOM_InputGain = b->GetLongValue(LongValue::InputGain);
  m_lValue24 = b->GetLongValue(LongValue::Opaque24);
  m_lValue25 = b->GetLongValue(LongValue::Opaque25);
  m_lIOM_OutputFormatIDX = b->GetLongValue(LongValue::OutputFormat);
  m_lIOM_OutputChannel = b->GetLongValue(LongValue::OutputChannel);
  m_lIOM_OutputPan = b->GetLongValue(LongValue::OutputPan);
  m_lIOM_OutputGain = b->GetLongValue(LongValue::OutputGain);
}

// Overwrites the control's settings with whatever the record holds. A record that readFromBird has
// not filled would set zeros and empty names, folders and devices.
void CZT_OCX_BirdProps::writeToBird(TztBird* b) const {
  b->SetFloatValue(FloatValue::PeakGain, m_fPeakGain);
  b->SetFloatValue(FloatValue::InputScaler, m_fIOM_InputScaler);
  b->SetStringValue(StringValue::Letter, m_sID);
  b->SetStringValue(StringValue::BirdName, m_sBirdID);
  b->SetStringValue(StringValue::TempFolder, m_sTempFilePath);
  b->SetStringValue(StringValue::Stage1Folder, m_sStage1Folder);
  b->SetStringValue(StringValue::PlaybackSound, m_sWaveFile);
  b->SetStringValue(StringValue::MasterLetter, m_sMasterID);
  b->SetStringValue(StringValue::InputModule, m_sIOM_InputModuleID);
  b->SetStringValue(StringValue::InputDevice, m_sIOM_InputDeviceID);
  b->SetStringValue(StringValue::OutputModule, m_sIOM_OutputModuleID);
  b->SetStringValue(StringValue::OutputDevice, m_sIOM_OutputDeviceID);
  b->SetLongValue(LongValue::State, m_lBirdState);
  b->SetLongValue(LongValue::Threshold, m_lPeakThreshold);
  b->SetLongValue(LongValue::PostThresholdMs, m_lPeakRecordDuration);
  b->SetLongValue(LongValue::MonitorDisplay, m_lMonitorDisplay);
  b->SetLongValue(LongValue::RecordingDisplay, m_lRecordingDisplay);
  b->SetLongValue(LongValue::MaxDurationMs, m_lRecordingCutoffMS);
  b->SetLongValue(LongValue::PeaksToKeep, m_lPeakComparator);
  b->SetLongValue(LongValue::HighPassFilter, m_lPeakHP_Filter);
  b->SetLongValue(LongValue::PeakTrigger, m_lPeakTrigger);
  b->SetLongValue(LongValue::Opaque12, m_lValue12);
  b->SetLongValue(LongValue::PlaybackVolume, m_lPlaybackVolume);
  // applyRecordingStartValues relies on this line to bring its 32767 to each channel.
  b->SetLongValue(LongValue::Opaque14, m_lValue14);
  b->SetLongValue(LongValue::DisplaySpeed, m_lDisplaySpeed);
  b->SetLongValue(LongValue::DisplayType, m_lDisplayType);
  b->SetLongValue(LongValue::PrebufferSamples, m_lPrebufferSamples);
  b->SetLongValue(LongValue::InputFormat, m_lIOM_InputFormatIDX);
  b->SetLongValue(LongValue::InputChannel, m_lIOM_InputChannel);
  b->SetLongValue(LongValue::InputPan, m_lIOM_InputPan);
  b->SetLongValue(LongValue::InputGain, m_lIOM_InputGain);
  b->SetLongValue(LongValue::OutputFormat, m_lIOM_OutputFormatIDX);
  b->SetLongValue(LongValue::OutputChannel, m_lIOM_OutputChannel);
  b->SetLongValue(LongValue::OutputPan, m_lIOM_OutputPan);
  b->SetLongValue(LongValue::OutputGain, m_lIOM_OutputGain);
}
