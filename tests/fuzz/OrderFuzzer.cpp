// libFuzzer target: the favorites and link bar order files ("favorite.dat", "link.dat") as
// a crash or a hand edit may leave them. Never a crash; each path comes once and is not
// empty, and the edits of the panel keep it so; what was read is written as a file that
// reads back the same, CR LF files included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "browser/favorites/PathOrder.h"
#include "foundation/fs/FileSystem.h"
#include "fuzz/MemoryFile.h"

namespace {

void check_each_once(const pelko::PathOrder& order) {
    std::unordered_set<std::string> seen;
    for (const std::string& path : order.paths())
        if (path.empty() || !seen.insert(path).second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    file.assign(data, size);
    pelko::PathOrder order;
    if (!order.load(tarn::FileSystem::real(), file.path())) std::abort();
    check_each_once(order);

    pelko::PathOrder again;
    again.decode(order.encode());
    if (again.paths() != order.paths()) std::abort();

    // The panel's edits on the paths the file named: a move, a rename onto another entry
    // (or below it), a deletion.
    const std::vector<std::string> paths = order.paths();
    if (paths.size() >= 2) {
        order.move_after(paths.front(), paths.back());
        order.move_before(paths.back(), paths[paths.size() / 2]);
        order.rename(paths.front(), paths[1]);
        check_each_once(order);
        order.rename(paths[1], paths.back() + "/" + paths.front());
        check_each_once(order);
        order.forget(paths.back());
        check_each_once(order);
        if (order.contains(paths.back())) std::abort();
    }
    return 0;
}
