// The motion handler's working operation: drive the target's position and
// rotation from the source item of the event active at the current time.
#include "motion/evaluate.h"

#include <stdint.h>
#include <string.h>

#include "model/motion_instance.h"
#include "motion/angles_from_axes.h"
#include "services/module_services.h"

namespace {

// Where a channel crosses between position and rotation, one unit of position
// is one degree. Both factors rest on pi taken as 3.14159265357989 (not the
// double nearest pi): kept so existing scenes move exactly as they always did.
// 6.28318530715978 / 360 equals kModuleRadiansPerDegree, so the two crossings are
// exact inverses.
constexpr double kModuleRadiansPerDegree = 0.017453292519888277;
constexpr double kModuleFullTurn = 6.28318530715978;

// Sets itemId to the last item of the event's kind whose name equals itemName.
// A host that gives no name answers as an empty text.
void matchName(MotionEvent &event, ItemId item) {
  const char *name = hostItemInfo->name(item);
  // itemName is kept terminated within its buffer; the bound only guards a
  // damaged record, and equals a whole-string comparison otherwise.
  if (strncmp(name ? name : "", event.itemName, ITEM_NAME_LENGTH) == 0) event.itemId = item;
}

void walkKind(MotionEvent &event, int32_t kind) {
  for (ItemId item = hostItemInfo->first(kind, 0); item != 0; item = hostItemInfo->next(item)) {
    matchName(event, item);
  }
}

// Looks the source name up once; the walk runs on to the end, so the last match wins.
void resolveName(MotionEvent &event) {
  event.resolved = 1;
  switch (event.itemType) {
    case ITEM_TYPE_OBJECT:
      walkKind(event, HOST_OBJECT);
      break;
    case ITEM_TYPE_CAMERA:
      walkKind(event, HOST_CAMERA);
      break;
    case ITEM_TYPE_LIGHT:
      walkKind(event, HOST_LIGHT);
      break;
    case ITEM_TYPE_BONE:
      for (ItemId object = hostItemInfo->first(HOST_OBJECT, 0); object != 0;
           object = hostItemInfo->next(object)) {
        for (ItemId bone = hostItemInfo->first(HOST_BONE, object); bone != 0;
             bone = hostItemInfo->next(bone)) {
          matchName(event, bone);
        }
      }
      break;
    default:
      break;
  }
}

// The event covers [putFrame, putFrame + (endFrame - startFrame) / playRate)
// in target frames; an infinite end holds the source at startFrame, a NaN end
// (rate 0, equal frames) is never reached. The frame difference is a 64-bit
// integer so extreme frames cannot overflow before the division.
double startTime_s(const MotionEvent &event, double fps) {
  return event.putFrame / fps;
}

double endTime_s(const MotionEvent &event, double fps) {
  int64_t frames = static_cast<int64_t>(event.endFrame) - event.startFrame;
  return (static_cast<double>(frames) / event.playRate + event.putFrame) / fps;
}

// The source's values at the source time, placed by the assignment word that
// reads them, so a word's low four bits index its value: 1 to 6 are the
// parent-local X, Y, Z, H, P, B, and with the World bit (8) added, 9 to 14 the
// world ones. The other slots are never read.
struct SourceValues {
  double byWord[16];
};
constexpr int kWordBits = ASSIGN_WORLD | ASSIGN_CHANNEL_MASK;
constexpr int kRotationOffset = ASSIGN_H - ASSIGN_X;

// The new value of one target channel: its own value for no channel (0, or 7
// which no panel produces), else the product A x v, with the unit crossing
// applied to the product where a rotation drives a position or the other way.
double mappedChannel(ChannelAssign assign, double amplitude, const SourceValues &source, double own,
                     bool rotationTarget) {
  int channel = assign & ASSIGN_CHANNEL_MASK;
  if (channel < ASSIGN_X || channel > ASSIGN_B) return own;
  double product = amplitude * source.byWord[assign & kWordBits];
  bool rotationSource = channel >= ASSIGN_H;
  if (rotationSource == rotationTarget) return product;
  return rotationTarget ? product * kModuleFullTurn / 360.0 : product / kModuleRadiansPerDegree;
}

// The three position channels X, Y, Z or the three rotation channels H, P, B
// of the active event.
template <bool kRotationTarget>
void mapChannels(const MotionEvent &event, const SourceValues &source, const double own[3],
                 double out[3]) {
  constexpr int first = kRotationTarget ? 3 : 0;
  const ChannelAssign *assign = &event.assign[first];
  const double *amplitude = &event.amplitude[first];
  out[0] = mappedChannel(assign[0], amplitude[0], source, own[0], kRotationTarget);
  out[1] = mappedChannel(assign[1], amplitude[1], source, own[1], kRotationTarget);
  out[2] = mappedChannel(assign[2], amplitude[2], source, own[2], kRotationTarget);
}

// True when no event in use waits for its name to be looked up. Asked on every
// call, so written out: one test per event in use and no loop around them.
static_assert(MAX_EVENTS == 10, "allResolved tests up to ten events");
bool allResolved(const MotionEvent *events, int count) {
  switch (count) {
    case 10:
      if (events[9].resolved == 0) return false;
      [[fallthrough]];
    case 9:
      if (events[8].resolved == 0) return false;
      [[fallthrough]];
    case 8:
      if (events[7].resolved == 0) return false;
      [[fallthrough]];
    case 7:
      if (events[6].resolved == 0) return false;
      [[fallthrough]];
    case 6:
      if (events[5].resolved == 0) return false;
      [[fallthrough]];
    case 5:
      if (events[4].resolved == 0) return false;
      [[fallthrough]];
    case 4:
      if (events[3].resolved == 0) return false;
      [[fallthrough]];
    case 3:
      if (events[2].resolved == 0) return false;
      [[fallthrough]];
    case 2:
      if (events[1].resolved == 0) return false;
      [[fallthrough]];
    case 1:
      return events[0].resolved != 0;
    default:
      return true;
  }
}

}  // namespace

namespace vestrow::handler {

void HOST_CALL evaluate(void *instance, const MotionAccess *access) {
  MotionInstance *motion = static_cast<MotionInstance *>(instance);
  if (motion->enable != 1 || motion->eventCount < 1) return;
  // A later activation that failed stored a null service: with nothing to look
  // names up in or read the source from, the target keeps its own motion and
  // the names wait, unresolved, for an activation that brings the services.
  if (!hostItemInfo || !hostSceneInfo) return;
  // A count past the list (only a damaged record holds one) reads no further than the list.
  int count = motion->eventCount < MAX_EVENTS ? motion->eventCount : MAX_EVENTS;

  if (!allResolved(motion->events, count)) {
    for (int e = 0; e < count; ++e) {
      if (motion->events[e].resolved == 0) resolveName(motion->events[e]);
    }
  }

  const double fps = hostSceneInfo->framesPerSecond;
  const double t = access->time;
  const MotionEvent *active = nullptr;
  double start_s = 0.0;
  // The highest index first: of overlapping events the later one drives.
  for (int k = count - 1; k >= 0; --k) {
    const MotionEvent &event = motion->events[k];
    double eventStart_s = startTime_s(event, fps);
    if (eventStart_s <= t && t < endTime_s(event, fps)) {
      active = &event;
      start_s = eventStart_s;
      break;
    }
  }
  if (!active) return;

  const double sourceTime_s = (t - start_s) * active->playRate + active->startFrame / fps;
  const ItemId sourceItem = active->itemId;

  double targetPosition[3], targetRotation[3];
  access->getParam(PARAM_POSITION, t, targetPosition);
  access->getParam(PARAM_ROTATION, t, targetRotation);

  const ItemInfo *info = hostItemInfo;
  SourceValues source;
  double *world = &source.byWord[ASSIGN_WORLD | ASSIGN_X];
  double *local = &source.byWord[ASSIGN_X];
  double right[3], up[3], forward[3];
  info->param(sourceItem, PARAM_WORLD_POSITION, sourceTime_s, world);
  info->param(sourceItem, PARAM_RIGHT, sourceTime_s, right);
  info->param(sourceItem, PARAM_UP, sourceTime_s, up);
  info->param(sourceItem, PARAM_FORWARD, sourceTime_s, forward);
  anglesFromAxes(right, up, forward, world + kRotationOffset);
  info->param(sourceItem, PARAM_POSITION, sourceTime_s, local);
  info->param(sourceItem, PARAM_ROTATION, sourceTime_s, local + kRotationOffset);

  double position[3], rotation[3];
  mapChannels<false>(*active, source, targetPosition, position);
  mapChannels<true>(*active, source, targetRotation, rotation);

  access->setParam(PARAM_POSITION, position);
  access->setParam(PARAM_ROTATION, rotation);
  motion->lastSourceItem = sourceItem;
}

}  // namespace vestrow::handler
