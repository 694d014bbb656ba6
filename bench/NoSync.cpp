// Preloaded into kelvo-convert by bench/run to measure what the flush to disk on saving
// costs: fsync and fdatasync return at once, as if the disk had caught up.

extern "C" int fsync(int)
{
    return 0;
}
extern "C" int fdatasync(int)
{
    return 0;
}
