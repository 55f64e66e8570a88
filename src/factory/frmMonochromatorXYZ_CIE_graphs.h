#pragma once
// The graphs of the head's stored filter responses. Only the request that leads to them
// exists so far.

// Asks the head for its four stored filter records; their graphs open when all have arrived.
void AskHeadForCIEFilterData_D1();
