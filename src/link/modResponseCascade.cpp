#include "link/modCommCode.h"

// The step table. Codes without a handler consume the reply and leave the link idle.
void RunAfterGotResponseCascade()
{
    switch (geResponseCascadeStep) {
    default:
        break;
    }
}
