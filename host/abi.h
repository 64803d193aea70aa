/* Calling convention and sizes shared by every host record.
 *
 * The shipped module is a 32-bit Windows DLL: every function crossing the
 * boundary is cdecl, every integer field 32 bits. A 64-bit build keeps the
 * fields and their order; a field holding an address or a function becomes
 * pointer-sized and naturally aligned. Item identifiers stay 32 bits.
 *
 * Threads. The host makes every call into the module on one thread, one at a
 * time, save where a record says a call nests inside another (a handler's
 * evaluate inside a param call of another's evaluate; panel callbacks inside
 * openPanel). The module calls the host's functions only on that thread and
 * only while a call of the host's into it is running; it starts no threads.
 *
 * Ownership. Each pointer's record says who owns what it points to and how
 * long it stays valid; "the caller's" means valid for that call alone, to be
 * copied by whoever wants it later. */
#ifndef VESTROW_HOST_ABI_H
#define VESTROW_HOST_ABI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define HOST_CALL __cdecl
#else
#define HOST_CALL
#endif

#ifdef __cplusplus
#define HOST_EXTERN_C extern "C"
#define HOST_BEGIN_C extern "C" {
#define HOST_END_C }
#else
#define HOST_EXTERN_C
#define HOST_BEGIN_C
#define HOST_END_C
#endif

/* Compile-time layout checks, active only where the 32-bit layout applies. */
#if defined(_WIN32) && !defined(_WIN64)
#define HOST_LAYOUT_32 1
#ifdef __cplusplus
#define HOST_ASSERT_OFFSET(type, field, offset) \
  static_assert(offsetof(type, field) == (offset), #type "." #field " offset")
#define HOST_ASSERT_SIZE(type, size) static_assert(sizeof(type) == (size), #type " size")
#else
#define HOST_ASSERT_OFFSET(type, field, offset) \
  _Static_assert(offsetof(type, field) == (offset), #type "." #field " offset")
#define HOST_ASSERT_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " size")
#endif
#else
#define HOST_LAYOUT_32 0
/* A harmless declaration, so the trailing semicolon stays valid C. */
#define HOST_ASSERT_OFFSET(type, field, offset) extern int hostLayoutUnchecked
#define HOST_ASSERT_SIZE(type, size) extern int hostLayoutUnchecked
#endif

/* An opaque 32-bit host item identifier; 0 is no item. */
typedef uint32_t ItemId;

/* An unused slot of a function table: present so later slots keep their numbers. */
typedef void(HOST_CALL *ReservedSlot)(void);

#endif
