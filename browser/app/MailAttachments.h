#pragma once

#include <cstdint>
#include <string>

namespace pelko {

// Memo files attached to mails are written to "mail" in the data folder, not to the temp
// folder, because the mail program may read them after this browser has ended. Nothing
// else tells when it has, so they are removed once they are old enough.
inline constexpr char kMailFolderName[] = "mail";
// A week: long past any mail composed from them.
inline constexpr std::int64_t kMailAttachmentLifetime = 7 * 24 * 60 * 60;

// The folder of the attachments (UTF-8) under the data folder.
std::string mail_attachment_folder(const std::string& data_folder);

// Removes the regular files directly in `folder` last modified `lifetime` seconds or more
// before `now` (seconds since 1970). Nothing else is touched: no sub-folder or its
// contents, no symbolic link (nor what it points to), and nothing at all when `folder`
// itself is a link. Errors on single files are skipped. Returns the number removed. Any
// thread.
int remove_old_mail_attachments(const std::string& folder, std::int64_t now,
                                std::int64_t lifetime = kMailAttachmentLifetime);

}  // namespace pelko
