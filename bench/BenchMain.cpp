// The main() of benchmark programs that bring none of their own: the same run as theirs, in a
// scratch registry, without an application object.
#include "bench/BenchSupport.h"

int main(int argc, char** argv)
{
    return pellix_bench::RunBenchmarks<pellix_bench::NoApplication>(argc, argv);
}
