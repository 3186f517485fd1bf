// How the desktop programs' allocator (jemalloc, which the build links in) lays out memory:
// on transparent huge pages. A physics step with thousands of cars reads their records all
// over a heap of tens of megabytes; on 2 MiB pages the processor's address cache covers it,
// on 4 KiB pages it misses on most of them. The build makes every program keep this object.

extern "C" {
// Read by jemalloc once, when it starts; any other allocator has no such name and ignores it.
// NOLINTNEXTLINE: the allocator looks for exactly this global.
const char* malloc_conf = "thp:always,metadata_thp:always";
}
