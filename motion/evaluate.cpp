// The motion handler's working operation: drive the target's position and
// rotation from the source item of the event active at the current time.
#include <stdint.h>
#include <string.h>

#include "model/motion_instance.h"
#include "module/handler.h"
#include "module/host_services.h"
#include "motion/angles_from_axes.h"

namespace {

// Where a channel crosses between position and rotation, one unit of position
// is one degree. Both factors rest on pi taken as 3.14159265357989 (not the
// double nearest pi): kept so existing scenes move exactly as they always did.
// 6.28318530715978 / 360 equals kRadiansPerDegree, so the two crossings are
// exact inverses.
constexpr double kRadiansPerDegree = 0.017453292519888277;
constexpr double kFullTurn = 6.28318530715978;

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

struct SourceValues {
  double worldPosition[3];
  double worldRotation[3];
  double localPosition[3];
  double localRotation[3];
};

// The source value an assignment word names, or null for no channel (0, or 7
// which no panel produces).
const double *sourceValue(const SourceValues &source, ChannelAssign assign) {
  int channel = assign & ASSIGN_CHANNEL_MASK;
  bool world = (assign & ASSIGN_WORLD) != 0;
  if (channel >= ASSIGN_X && channel <= ASSIGN_Z) {
    return &(world ? source.worldPosition : source.localPosition)[channel - ASSIGN_X];
  }
  if (channel >= ASSIGN_H && channel <= ASSIGN_B) {
    return &(world ? source.worldRotation : source.localRotation)[channel - ASSIGN_H];
  }
  return nullptr;
}

bool isRotationSource(ChannelAssign assign) {
  int channel = assign & ASSIGN_CHANNEL_MASK;
  return channel >= ASSIGN_H && channel <= ASSIGN_B;
}

}  // namespace

void HOST_CALL evaluate(void *instance, const MotionAccess *access) {
  MotionInstance *motion = static_cast<MotionInstance *>(instance);
  if (motion->enable != 1 || motion->eventCount < 1) return;
  // A later activation that failed stored a null service: with nothing to look
  // names up in or read the source from, the target keeps its own motion and
  // the names wait, unresolved, for an activation that brings the services.
  if (!hostItemInfo || !hostSceneInfo) return;
  // A count past the list (only a damaged record holds one) reads no further than the list.
  int count = motion->eventCount < MAX_EVENTS ? motion->eventCount : MAX_EVENTS;

  for (int e = 0; e < count; ++e) {
    if (motion->events[e].resolved == 0) resolveName(motion->events[e]);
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
  const ItemId source = active->itemId;

  double targetPosition[3], targetRotation[3];
  access->getParam(PARAM_POSITION, t, targetPosition);
  access->getParam(PARAM_ROTATION, t, targetRotation);

  SourceValues values;
  double right[3], up[3], forward[3];
  hostItemInfo->param(source, PARAM_WORLD_POSITION, sourceTime_s, values.worldPosition);
  hostItemInfo->param(source, PARAM_RIGHT, sourceTime_s, right);
  hostItemInfo->param(source, PARAM_UP, sourceTime_s, up);
  hostItemInfo->param(source, PARAM_FORWARD, sourceTime_s, forward);
  anglesFromAxes(right, up, forward, values.worldRotation);
  hostItemInfo->param(source, PARAM_POSITION, sourceTime_s, values.localPosition);
  hostItemInfo->param(source, PARAM_ROTATION, sourceTime_s, values.localRotation);

  // The product A x v is formed first; the unit crossing applies to it.
  double position[3], rotation[3];
  for (int n = 0; n < 3; ++n) {
    ChannelAssign assign = active->assign[n];
    const double *v = sourceValue(values, assign);
    if (!v) {
      position[n] = targetPosition[n];
    } else if (isRotationSource(assign)) {
      position[n] = (active->amplitude[n] * *v) / kRadiansPerDegree;
    } else {
      position[n] = active->amplitude[n] * *v;
    }
  }
  for (int n = 0; n < 3; ++n) {
    ChannelAssign assign = active->assign[3 + n];
    const double *v = sourceValue(values, assign);
    if (!v) {
      rotation[n] = targetRotation[n];
    } else if (isRotationSource(assign)) {
      rotation[n] = active->amplitude[3 + n] * *v;
    } else {
      rotation[n] = (active->amplitude[3 + n] * *v) * kFullTurn / 360.0;
    }
  }

  access->setParam(PARAM_POSITION, position);
  access->setParam(PARAM_ROTATION, rotation);
  motion->lastSourceItem = source;
}
