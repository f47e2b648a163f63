#pragma once
// A channel's feedback plan as the station keeps it: one JSON object, the examples' sound
// with it (16-bit samples, base64), so that the target can be made again on any machine
// even when the recordings it came from are gone.
#include <QByteArray>
#include <QString>
#include <optional>

#include "feedback/rules/feedback_plan.h"

namespace tirra::feedback {

QByteArray planToJson(const FeedbackPlan& plan);
// The plan, or nothing with the reason in *why (a value missing or of the wrong kind).
std::optional<FeedbackPlan> planFromJson(const QByteArray& json, QString* why);

}  // namespace tirra::feedback
