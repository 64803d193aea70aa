// The one place where the host's frame becomes glTF's.
//
// The host's frame is left-handed: +X right, +Y up, +Z forward. glTF's is
// right-handed with +Y up, +Z forward and -X right (an asset's front faces +Z).
// Mirroring X takes one to the other with every direction keeping its meaning:
// a host point (x, y, z) is the glTF point (-x, y, z). A host transform A
// becomes M A M with M = diag(-1, 1, 1), which keeps an item's local transform
// in the form glTF nodes need, T(p) R S:
//   position p     -> M p
//   rotation R     -> M R M, again a rotation: M Ry(H) Rx(P) Rz(B) M =
//                     Ry(-H) Rx(P) Rz(-B), heading and bank turn the other way,
//                     pitch keeps its sense about the X axis
//   scale S        -> S (diagonal matrices commute with M)
//   pivot T(-v)    -> T(-M v)
// The host's world transform of an item is then M W M in glTF, world position
// M w, and its right, up and forward axes are glTF's -X, +Y and +Z axes of the
// item's node: M right = -(node X axis), M up = node Y axis, M forward = node Z.
//
// Cameras and lights look along the host's +Z (forward); glTF cameras and
// KHR_lights_punctual lights look along their node's -Z. They hang from the
// item's node in a child node turned half a turn about Y (kLookAlongForward),
// whose -Z is the item's forward and whose +X is the item's right.
#pragma once

#include <array>

#include "hostsim/scene/scene.h"
#include "hostsim/scene/transform.h"

namespace tools::gltf {

// A unit quaternion in glTF's order: x, y, z, w.
using Quaternion = std::array<double, 4>;

hostsim::Vec3 position(const hostsim::Vec3 &host);
// Of the host's Ry(H) Rx(P) Rz(B), angles in radians.
Quaternion rotation(const hostsim::Vec3 &hpb);
hostsim::Vec3 scale(const hostsim::Vec3 &host);
// A host transform as a glTF 4x4 matrix, column by column.
std::array<double, 16> matrix(const hostsim::Transform &host);

// Half a turn about Y: a camera or light node's -Z onto its parent's +Z.
constexpr Quaternion kLookAlongForward{0, 1, 0, 0};

}  // namespace tools::gltf
