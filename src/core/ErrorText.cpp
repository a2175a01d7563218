/*
 * Turns an errno value into a sentence for the user with one switch: a value that has words of its
 * own returns them through Tr, and any other falls out of the switch to strerror's text. It keeps
 * no state and does not read errno itself, so the caller passes in the value it kept from the
 * failed call.
 */
#include "core/ErrorText.h"

#include "core/Translate.h"

#include <cerrno>
#include <cstring>

namespace sortena {

std::string ErrorText(int error)
{
    switch (error) {
    case ENOENT: return Tr("ErrorText", "ファイルまたはフォルダがありません");
    case ENOTDIR: return Tr("ErrorText", "パスの途中にフォルダでないものがあります");
    case EISDIR: return Tr("ErrorText", "フォルダです");
    case EACCES: return Tr("ErrorText", "アクセスが許可されていません");
    case EPERM: return Tr("ErrorText", "この操作は許可されていません");
    case EROFS: return Tr("ErrorText", "読み取り専用のファイルシステムです");
    case ENOSPC: return Tr("ErrorText", "空き容量がありません");
    case EDQUOT: return Tr("ErrorText", "ディスク使用量の上限に達しました");
    case EFBIG: return Tr("ErrorText", "ファイルが大きすぎます");
    case EIO: return Tr("ErrorText", "入出力エラーが起きました");
    case ENAMETOOLONG: return Tr("ErrorText", "名前が長すぎます");
    case ELOOP: return Tr("ErrorText", "シンボリックリンクが循環しているか、多すぎます");
    case EEXIST: return Tr("ErrorText", "同じ名前のものがあります");
    case ENOTEMPTY: return Tr("ErrorText", "フォルダが空ではありません");
    case EBUSY: return Tr("ErrorText", "使用中です");
    case ETXTBSY: return Tr("ErrorText", "実行中のファイルです");
    case EMFILE:
    case ENFILE: return Tr("ErrorText", "開いているファイルが多すぎます");
    case ENOMEM: return Tr("ErrorText", "メモリが足りません");
    case EINVAL: return Tr("ErrorText", "この引数は受け付けられません");
    // On Linux ENOTSUP has this same value, so it is covered here and a case of its own would not
    // compile.
    case EOPNOTSUPP: return Tr("ErrorText", "この操作に対応していません");
    case ENOSYS: return Tr("ErrorText", "この操作は実装されていません");
    case EXDEV: return Tr("ErrorText", "別のファイルシステムをまたぐ操作です");
    case EMLINK: return Tr("ErrorText", "リンクの数が上限に達しました");
    case EILSEQ: return Tr("ErrorText", "使えない文字が含まれています");
    case ENXIO:
    case ENODEV: return Tr("ErrorText", "デバイスがありません");
    case ENOTCONN:
    case ESTALE: return Tr("ErrorText", "接続が切れています");
    case EAGAIN: return Tr("ErrorText", "一時的に使えません");
    case EINTR: return Tr("ErrorText", "中断されました");
    // Zero means that no reason was recorded; strerror would call it a success, which makes no
    // sense in a failure message.
    case 0: return Tr("ErrorText", "原因はわかりません");
    default: break;
    }
    // The number keeps an unlisted error identifiable: on Linux 71 gives "Protocol error [errno
    // 71]" in the C locale.
    return std::string(std::strerror(error)) + " [errno " + std::to_string(error) + "]";
}

}  // namespace sortena
