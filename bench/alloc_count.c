/* Counts the calls that take memory from the C allocator, for a benchmark
 * run with this library preloaded (LD_PRELOAD). Every allocation of the
 * engine's C++ code reaches malloc through operator new, and the
 * interpreter's large objects do too, so the count is the process's.
 * glibc's own entry points do the work; the count is read through
 * velmora_allocations() (ctypes, from the process itself).
 *
 *   cc -O2 -shared -fPIC -o alloc_count.so alloc_count.c
 */
#include <stddef.h>
#include <stdint.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static uint64_t allocations;

static void counted(void) { __atomic_add_fetch(&allocations, 1, __ATOMIC_RELAXED); }

uint64_t velmora_allocations(void) { return __atomic_load_n(&allocations, __ATOMIC_RELAXED); }

void* malloc(size_t size) {
    counted();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    counted();
    return __libc_calloc(count, size);
}

/* A resize of a block already taken is not counted: the caller asked for no
 * new block, whether or not glibc moved it. */
void* realloc(void* block, size_t size) {
    if (block == NULL) counted();
    return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22; /* EINVAL */
    counted();
    void* block = __libc_memalign(alignment, size);
    if (block == NULL && size != 0) return 12; /* ENOMEM */
    *out = block;
    return 0;
}
