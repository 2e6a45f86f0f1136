#pragma once

// For the few per-sample helpers whose call overhead would cost more than their body.
#if defined(_MSC_VER)
 #define OLMA_FORCE_INLINE __forceinline
#else
 #define OLMA_FORCE_INLINE inline __attribute__ ((always_inline))
#endif
