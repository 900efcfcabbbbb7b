// libFuzzer target: pelkosetting.xml as a user, another program or a broken disk may leave
// it. Loading never crashes, and whatever was loaded is saved as a file that loads again:
// otherwise every setting would be lost at the next start. (Values need not come back
// equal: the text escaping turns tokens already in a text into their characters, and the
// clearing options drop the back history and closed tabs on purpose.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "browser/settings/PasswordProtector.h"
#include "browser/settings/SettingsFile.h"
#include "fuzz/MemoryFile.h"
#include "fuzz/MemoryKeyStore.h"
#include "support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    static testing_support::TempDir folder;
    file.assign(data, size);
    pelko::PasswordProtector protector(std::make_unique<fuzz_support::MemoryKeyStore>());
    pelko::AppSettings loaded;
    if (!pelko::LoadSettings(file.path(), loaded, protector)) return 0;
    const std::string saved = folder.file(pelko::kSettingsFileName);
    if (!pelko::SaveSettings(saved, loaded, protector)) std::abort();
    pelko::AppSettings again;
    if (!pelko::LoadSettings(saved, again, protector)) std::abort();
    return 0;
}
