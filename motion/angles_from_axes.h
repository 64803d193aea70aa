/* Heading, pitch and bank of an item from its right, up and forward axes. */
#ifndef VESTROW_MOTION_ANGLES_FROM_AXES_H
#define VESTROW_MOTION_ANGLES_FROM_AXES_H

/* The axes are world directions, not necessarily of unit length; the result is
 * heading, pitch, bank in radians, inverting Ry(heading) Rx(pitch) Rz(bank). */
void anglesFromAxes(const double right[3], const double up[3], const double forward[3],
                    double hpb[3]);

#endif
