/*
 * Registers both probe types, so scene data can name them.
 */
#include "probe.h"

using probe::EarlyProbe;
using probe::Probe;
WK_COMPONENT(Probe)
WK_COMPONENT(EarlyProbe)
