/* The panel's two groups of target channels, X, Y, Z and H, P, B. Each group
 * has a "World" switch and an "Amplitude" head above it, and per channel an
 * assign popup and an amplitude field beside each other on one row. The
 * instance record keeps every control in a field of its own; this table names
 * them per group, so the commands and the layout treat both groups alike. */
#ifndef VESTROW_PANEL_CHANNEL_GROUPS_H
#define VESTROW_PANEL_CHANNEL_GROUPS_H

#include "model/motion_instance.h"

struct ChannelGroup {
  int32_t firstChannel; /* the group's first channel in MotionEvent::assign and ::amplitude */
  PanelControl *MotionInstance::*world;
  PanelControl *MotionInstance::*amplitudeLabel;
  PanelControl *MotionInstance::*assign[3];
  PanelControl *MotionInstance::*amplitude[3];
  const char *assignLabels[3];
  /* A control of the row above that stands over the amplitude fields, or null. */
  PanelControl *MotionInstance::*overAmplitudes;
};

#define CHANNEL_GROUP_COUNT 2

inline constexpr ChannelGroup kChannelGroups[CHANNEL_GROUP_COUNT] = {
    {0,
     &MotionInstance::posWorldCtl,
     &MotionInstance::posAmplitudeLabel,
     {&MotionInstance::xAssignCtl, &MotionInstance::yAssignCtl, &MotionInstance::zAssignCtl},
     {&MotionInstance::xAmplitudeCtl, &MotionInstance::yAmplitudeCtl,
      &MotionInstance::zAmplitudeCtl},
     {"X assign", "Y assign", "Z assign"},
     nullptr},
    {3,
     &MotionInstance::rotWorldCtl,
     &MotionInstance::rotAmplitudeLabel,
     {&MotionInstance::hAssignCtl, &MotionInstance::pAssignCtl, &MotionInstance::bAssignCtl},
     {&MotionInstance::hAmplitudeCtl, &MotionInstance::pAmplitudeCtl,
      &MotionInstance::bAmplitudeCtl},
     {"H assign", "P assign", "B assign"},
     &MotionInstance::enableCtl},
};

#endif
