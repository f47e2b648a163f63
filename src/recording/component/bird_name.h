#pragma once
// Whether a name can be a channel's bird: the setup dialog and the birds chosen from the
// animals register ask the same question, so they refuse with the same words.
#include <QString>

namespace tirra::rec {

// Why the name cannot be stored as a channel's bird (longer than the bird rows keep,
// kBirdNameLength in bird_values.h); empty when it can.
QString birdNameProblem(const QString& name);

}  // namespace tirra::rec
