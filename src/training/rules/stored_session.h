#pragma once
#include "training/rules/session_record.h"

namespace tirra::training {

// Brings a session read from the `sessions` table into the ranges the station works in.
void sanitizeLoaded(SessionRecord& s);

}  // namespace tirra::training
