// The twenty sessions in the sessions table: row s+1 is session s and sound list s.
#include "shell/tform1.h"
