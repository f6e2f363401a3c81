/*
 * Defines the cDates constructor, which only logs a level-one start line.
 */
#include "cdates.h"

#include "program_log.h"

cDates::cDates() { programLog().log("Started cDates in Class_Initialize()", 1); }
