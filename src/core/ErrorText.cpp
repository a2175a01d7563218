#include "core/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace sortena {

std::string ErrorText(int error)
{
    switch (error) {
    case ENOENT: return "ファイルまたはフォルダがありません";
    case ENOTDIR: return "パスの途中にフォルダでないものがあります";
    case EISDIR: return "フォルダです";
    case EACCES: return "アクセスが許可されていません";
    case EPERM: return "この操作は許可されていません";
    case EROFS: return "読み取り専用のファイルシステムです";
    case ENOSPC: return "空き容量がありません";
    case EDQUOT: return "ディスク使用量の上限に達しました";
    case EFBIG: return "ファイルが大きすぎます";
    case EIO: return "入出力エラーが起きました";
    case ENAMETOOLONG: return "名前が長すぎます";
    case ELOOP: return "シンボリックリンクが循環しているか、多すぎます";
    case EEXIST: return "同じ名前のものがあります";
    case ENOTEMPTY: return "フォルダが空ではありません";
    case EBUSY: return "使用中です";
    case ETXTBSY: return "実行中のファイルです";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ENOMEM: return "メモリが足りません";
    case EINVAL: return "この引数は受け付けられません";
    case EOPNOTSUPP: return "この操作に対応していません";
    case ENOSYS: return "この操作は実装されていません";
    case EXDEV: return "別のファイルシステムをまたぐ操作です";
    case EMLINK: return "リンクの数が上限に達しました";
    case EILSEQ: return "使えない文字が含まれています";
    case ENXIO:
    case ENODEV: return "デバイスがありません";
    case ENOTCONN:
    case ESTALE: return "接続が切れています";
    case EAGAIN: return "一時的に使えません";
    case EINTR: return "中断されました";
    case 0: return "原因はわかりません";
    default: break;
    }
    return std::string(std::strerror(error)) + " [errno " + std::to_string(error) + "]";
}

}  // namespace sortena
