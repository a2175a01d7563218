<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>Conversion</name>
    <message>
        <location filename="../src/core/Conversion.cpp" line="+379"/>
        <source>変換 (%1 → %2)</source>
        <translation>Convert (%1 → %2)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>画像を合わせる (%1×%2)</source>
        <translation>Fit picture (%1×%2)</translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>%n 件のファイルを変換するには ffmpeg が必要ですが、インストールされていません。
ffmpeg をインストールしてから実行してください (sudo apt install ffmpeg)。</source>
        <translation>
            <numerusform>Converting %n file needs ffmpeg, which is not installed.
Install ffmpeg, then run again (sudo apt install ffmpeg).</numerusform>
            <numerusform>Converting %n files needs ffmpeg, which is not installed.
Install ffmpeg, then run again (sudo apt install ffmpeg).</numerusform>
        </translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+45"/>
        <location filename="../src/core/RunTexts.cpp" line="+52"/>
        <source>ffmpeg がインストールされていません</source>
        <translation>ffmpeg is not installed</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>ffmpeg が終了コード %1 で終わりました</source>
        <translation>ffmpeg ended with exit code %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>ffmpeg がシグナル %1 で止まりました</source>
        <translation>ffmpeg was stopped by signal %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>ffmpeg を起動できませんでした: %1</source>
        <translation>ffmpeg could not be started: %1</translation>
    </message>
    <message>
        <location filename="../src/core/FittedPicture.cpp" line="+17"/>
        <source>画像を扱う部品 (sortena-extras) を読み込めません</source>
        <translation>the part that handles pictures (sortena-extras) could not be loaded</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>画像として読めないファイルです</source>
        <translation>the file cannot be read as a picture</translation>
    </message>
</context>
<context>
    <name>CopyPlan</name>
    <message>
        <location filename="../src/core/RunTexts.cpp" line="-36"/>
        <source>出力先ディレクトリが指定されていません。
出力先を指定してから実行してください。</source>
        <translation>No output folder is set.
Choose an output folder before copying.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先ディレクトリ「%1」が見つかりません。
出力先を確かめてから実行してください。</source>
        <translation>The output folder “%1” was not found.
Check the output folder before copying.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>出力先ディレクトリ「%1」は読み取り専用の媒体にあります。
書き込みできる出力先を指定してから実行してください。</source>
        <translation>The output folder “%1” is on a read-only medium.
Choose an output folder that can be written to before copying.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>出力先ディレクトリ「%1」にファイルを作る権限がありません。
出力先を確かめてから実行してください。</source>
        <translation>You do not have permission to create files in the output folder “%1”.
Check the output folder before copying.</translation>
    </message>
    <message>
        <location filename="../src/core/RunEnd.cpp" line="+46"/>
        <source>プレイリスト「%1」を作れませんでした: %2</source>
        <translation>Could not write the playlist “%1”: %2</translation>
    </message>
    <message>
        <location filename="../src/core/RunTexts.cpp" line="+12"/>
        <source>同じ名前のファイルが出力先にあります</source>
        <translation>A file with the same name is already in the output folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>同じ名前のフォルダが出力先にあります</source>
        <translation>A folder with the same name is in the output folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー元のファイルが見つかりません</source>
        <translation>The source file was not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー元が通常のファイルではありません</source>
        <translation>The source is not a regular file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー元のファイルを読む権限がありません</source>
        <translation>No permission to read the source file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先にファイルを作る権限がありません</source>
        <translation>No permission to create files in the output folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先は読み取り専用です</source>
        <translation>The output folder is read-only</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ディスクの空き容量が足りません</source>
        <translation>Not enough free disk space</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイルが大きすぎて、出力先のファイルシステムには書き込めません</source>
        <translation>The file is too large for the output folder’s file system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイル名として使えない名前です</source>
        <translation>Not a valid file name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>この出力先のファイルシステムでは使えないファイル名です</source>
        <translation>The output folder’s file system does not allow this file name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>この出力先のファイルシステムでは、コピーに必要な操作ができません (%1)</source>
        <translation>The output folder’s file system does not support an operation the copy needs (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先ディレクトリが見つかりません</source>
        <translation>The output folder was not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>後の項目のコピー元を上書きしてしまうため、コピーしませんでした</source>
        <translation>Not copied: it would overwrite the source of a later entry</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>変換できませんでした: %1</source>
        <translation>Could not be converted: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピー中にコピー元が変更されました</source>
        <translation>The source changed while it was being copied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>タグを書かずに、そのままコピーしました: %1</source>
        <translation>Copied as it is, without tags: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピーを読み戻せませんでした (%1)</source>
        <translation>The copy could not be read back (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>読み戻したコピーが書き込んだ内容と違います</source>
        <translation>The copy read back differs from what was written</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>エラーが発生しました (%1)</source>
        <translation>An error occurred (%1)</translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>（変換中 %n 件）</source>
        <translation>
            <numerusform> (%n converting)</numerusform>
            <numerusform> (%n converting)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+70"/>
        <source>出力先の空き容量が足りないため、コピーを始めませんでした。
必要な容量: %1
空き容量: %2
出力先のファイルを減らすか、別の出力先を指定してください。</source>
        <translation>The copy did not start: there is not enough free space in the output folder.
Space needed: %1
Space free: %2
Make room in the output folder or choose another output folder.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>プレイリスト「%1」を作れませんでした: コピーするファイル「%2」と同じ名前です</source>
        <translation>Could not create the playlist &quot;%1&quot;: it has the name of the copied file &quot;%2&quot;</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>コピーの途中で出力先ディレクトリがなくなったため、コピーを止めました。</source>
        <translation>The output folder disappeared during the copy, so the copy was stopped.</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>途中で止まった前回のコピーの記録にある次の %n 件は、書きかけのコピーと確かめられないため、そのまま残しました:</source>
        <translation>
            <numerusform>The record of an interrupted earlier copy names the following %n file, which could not be confirmed to be its partly written copy, so it was left as it is:</numerusform>
            <numerusform>The record of an interrupted earlier copy names the following %n files, which could not be confirmed to be its partly written copies, so they were left as they are:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+18"/>
        <source>%n 件はタグを書けず、そのままコピーしました。</source>
        <translation>
            <numerusform>%n file was copied as it is: its tags could not be written.</numerusform>
            <numerusform>%n files were copied as they are: their tags could not be written.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>最初のファイル: %1
理由: %2</source>
        <translation>First file: %1
Reason: %2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>コピーを中止しました。</source>
        <translation>The copy was cancelled.</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n 件中 %1 件をコピーしました。</source>
        <translation>
            <numerusform>Copied %1 of %n file.</numerusform>
            <numerusform>Copied %1 of %n files.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>%n 件中 %1 件のファイルをコピーできませんでした。</source>
        <translation>
            <numerusform>Could not copy %1 of %n file.</numerusform>
            <numerusform>Could not copy %1 of %n files.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+7"/>
        <source>最初のファイル: %1
コピー先: %2
理由: %3</source>
        <translation>First file: %1
Target name: %2
Reason: %3</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>出力先への書き込みを最後まで終えられませんでした (%1)。
取り外す前に、コピーしたファイルを確かめてください。</source>
        <translation>Could not finish writing to the output folder (%1).
Check the copied files before removing the medium.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>読み戻して確かめました。</source>
        <translation>Read back and checked.</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n 件のコピーは、読み戻した内容が書き込んだ内容と違いました。</source>
        <translation>
            <numerusform>%n copy read back differently from what was written.</numerusform>
            <numerusform>%n copies read back differently from what was written.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>最初のファイル: %1 (%2)。</source>
        <translation> First file: %1 (%2).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>媒体上のファイルの並びもリストの順です。</source>
        <translation> The files on the medium are in list order.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>媒体上のファイルの並びがリストの順と違います (最初は %1)。</source>
        <translation> The files on the medium are not in list order (first: %1).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>媒体上のファイルの並びは調べられませんでした。</source>
        <translation> The order of the files on the medium could not be checked.</translation>
    </message>
    <message>
        <location filename="../src/core/PlanText.cpp" line="+109"/>
        <source>出力先の空き容量がわかりません (%1)。コピーは始めますが、入りきらないファイルはコピーできません。</source>
        <translation>The free space of the output folder is unknown (%1). The copy starts, but files that do not fit cannot be copied.</translation>
    </message>
    <message>
        <location filename="../src/core/CopyPlan.cpp" line="+447"/>
        <source>機器</source>
        <translation>The device</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>機器「%1」</source>
        <translation>The device “%1”</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>別の形式</source>
        <translation>another file system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1は %2 の媒体を読みますが、出力先は %3 です。</source>
        <translation>%1 reads %2 media, but the output folder is on %3.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1は 1 フォルダに %2 件までしか見ませんが、1 フォルダに %3 件コピーします。</source>
        <translation>%1 sees at most %2 files in a folder, but %3 copies go into one folder.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1は %2 フォルダまでしか読みませんが、コピーは %3 フォルダになります (%4 件目から後は機器に見えません)。</source>
        <translation>%1 reads at most %2 folders, but the copies fill %3 folders (the device does not see the copies from the %4th on).</translation>
    </message>
</context>
<context>
    <name>CopyTags</name>
    <message>
        <location filename="../src/core/TaggedCopy.cpp" line="+109"/>
        <source>タグを扱う部品 (sortena-extras) を読み込めません</source>
        <translation>The part that handles tags (sortena-extras) could not be loaded</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>この形式のタグは書けません</source>
        <translation>Tags of this format cannot be written</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>タグを書けませんでした (%1)</source>
        <translation>The tags could not be written (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>タグが壊れているため書けませんでした</source>
        <translation>The tags are damaged and could not be written</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>タグを書く前の複製を作れませんでした (%1)</source>
        <translation>The copy to tag could not be made (%1)</translation>
    </message>
</context>
<context>
    <name>DeviceProfile</name>
    <message>
        <location filename="../src/core/DeviceProfile.cpp" line="+134"/>
        <source>機器の設定「%1」の %2=%3 は読めません。</source>
        <translation>Device profile “%1”: %2=%3 cannot be read.</translation>
    </message>
    <message>
        <location line="+77"/>
        <source>機器の設定「%1」がありません。</source>
        <translation>Device profile “%1” does not exist.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>機器の設定「%1」は通常のファイルではありません。</source>
        <translation>Device profile “%1” is not a regular file.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>機器の設定「%1」は 64 KiB を超えています。</source>
        <translation>Device profile “%1” is larger than 64 KiB.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>機器の設定「%1」を読み込めませんでした (%2)。</source>
        <translation>Could not read device profile “%1” (%2).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>機器の設定「%1」は INI ファイルとして読めません。</source>
        <translation>Device profile “%1” cannot be read as an INI file.</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>機器の名前「%1」には英数字と - _ . だけが使えます。</source>
        <translation>A device name (“%1”) can only hold letters, digits and - _ .</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>機器「%1」の設定が見つかりません。</source>
        <translation>There is no profile for the device &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <location filename="../src/core/ErrorText.cpp" line="+13"/>
        <source>ファイルまたはフォルダがありません</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>パスの途中にフォルダでないものがあります</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>フォルダです</source>
        <translation>It is a folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>アクセスが許可されていません</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>この操作は許可されていません</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>読み取り専用のファイルシステムです</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>空き容量がありません</source>
        <translation>No space left on the device</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ディスク使用量の上限に達しました</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイルが大きすぎます</source>
        <translation>File too large</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>入出力エラーが起きました</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>名前が長すぎます</source>
        <translation>Name too long</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>シンボリックリンクが循環しているか、多すぎます</source>
        <translation>Too many symbolic links, or a loop of them</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>同じ名前のものがあります</source>
        <translation>Something with the same name already exists</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>フォルダが空ではありません</source>
        <translation>Folder not empty</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>使用中です</source>
        <translation>In use</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>実行中のファイルです</source>
        <translation>The file is a running program</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>開いているファイルが多すぎます</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>メモリが足りません</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>この引数は受け付けられません</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>この操作に対応していません</source>
        <translation>Operation not supported</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>この操作は実装されていません</source>
        <translation>Operation not implemented</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>別のファイルシステムをまたぐ操作です</source>
        <translation>The operation crosses file systems</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>リンクの数が上限に達しました</source>
        <translation>Too many links</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>使えない文字が含まれています</source>
        <translation>Contains characters that cannot be used</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>デバイスがありません</source>
        <translation>No such device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>接続が切れています</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>一時的に使えません</source>
        <translation>Temporarily unavailable</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>中断されました</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>原因はわかりません</source>
        <translation>Unknown cause</translation>
    </message>
</context>
<context>
    <name>ListDocument</name>
    <message>
        <location filename="../src/core/ListDocument.cpp" line="+94"/>
        <source>出力先ディレクトリ「%1」は相対パスです。
「/」から始まる出力先を指定してから実行してください。</source>
        <translation>The output folder “%1” is a relative path.
Choose an output folder that starts with “/” before copying.</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <location filename="../src/core/ListFile.cpp" line="+270"/>
        <source>%1 行目の文字を読み取れなかったため、リストファイルを開けませんでした。
（UTF-8 でも Shift-JIS でもない文字があります。）</source>
        <translation>Could not open the list file: the characters on line %1 cannot be read.
(They are neither UTF-8 nor Shift-JIS.)</translation>
    </message>
    <message numerus="yes">
        <location line="+15"/>
        <source>このファイルは %n 行しかないため、リストファイルとして開けませんでした。
（リストファイルには 6 行以上が必要です。）</source>
        <translation>
            <numerusform>Could not open this file as a list file: it has only %n line.
(A list file has at least 6 lines.)</numerusform>
            <numerusform>Could not open this file as a list file: it has only %n lines.
(A list file has at least 6 lines.)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+14"/>
        <source>4 行目の連番桁数「%1」が 0 から %2 の範囲にないため、リストファイルを開けませんでした。</source>
        <translation>Could not open the list file: the number of digits “%1” on line 4 is not between 0 and %2.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>5 行目の連番初期値「%1」が扱える範囲を超えているため、リストファイルを開けませんでした。</source>
        <translation>Could not open the list file: the start number “%1” on line 5 is out of range.</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>ファイルが見つかりません。
（%1）</source>
        <translation>The file was not found.
(%1)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>通常のファイルではないため、リストファイルとして開けませんでした。
（フォルダ、デバイス、FIFO などは開けません。）</source>
        <translation>Could not open this as a list file: it is not a regular file.
(Folders, devices, FIFOs and the like cannot be opened.)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>1 GiB を超えるファイルは、リストファイルとして開けません。</source>
        <translation>A file larger than 1 GiB cannot be opened as a list file.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>ファイルを読み込めませんでした。
（%1）</source>
        <translation>Could not read the file.
(%1)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>保存先が通常のファイルではない（フォルダやデバイスなどの）ため、保存しませんでした。</source>
        <translation>Not saved: the target is not a regular file (it is a folder, a device or the like).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>リストファイルを保存できませんでした。
（%1）</source>
        <translation>Could not save the list file.
(%1)</translation>
    </message>
</context>
<context>
    <name>Naming</name>
    <message>
        <location filename="../src/core/Naming.cpp" line="+68"/>
        <source>並び順が崩れます: 番号 %1 は負の数です</source>
        <translation>Breaks the order: number %1 is negative</translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>並び順が崩れます: 番号 %1 は %n 桁に収まりません</source>
        <translation>
            <numerusform>Breaks the order: number %1 does not fit in %n digit</numerusform>
            <numerusform>Breaks the order: number %1 does not fit in %n digits</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+23"/>
        <source>並び順が崩れます: %1 件では番号 %2 から先が %n 桁に収まりません。初期値を小さくしてください。</source>
        <translation>
            <numerusform>Breaks the order: with %1 entries, the numbers from %2 on do not fit in %n digit. Choose a smaller “Start at”.</numerusform>
            <numerusform>Breaks the order: with %1 entries, the numbers from %2 on do not fit in %n digits. Choose a smaller “Start at”.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>並び順が崩れます: %1 件では番号 %2 から先が %n 桁に収まりません。桁数を増やしてください。</source>
        <translation>
            <numerusform>Breaks the order: with %1 entries, the numbers from %2 on do not fit in %n digit. Increase “Digits”.</numerusform>
            <numerusform>Breaks the order: with %1 entries, the numbers from %2 on do not fit in %n digits. Increase “Digits”.</numerusform>
        </translation>
    </message>
    <message>
        <location line="-16"/>
        <source>並び順が崩れます: 負の番号 (%1 など) は名前の順に並びません。初期値を 0 以上にしてください。</source>
        <translation>Breaks the order: negative numbers (such as %1) do not sort by name. Set “Start at” to 0 or more.</translation>
    </message>
</context>
<context>
    <name>PlanText</name>
    <message>
        <location filename="../src/core/PlanText.cpp" line="-84"/>
        <source>上書きします</source>
        <translation>will be overwritten</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>コピーしません</source>
        <translation>not copied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピーします</source>
        <translation>Will be copied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先に同じ名前のファイルがあります: %1</source>
        <translation>A file with the same name is already in the output folder: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー元のファイルが見つかりません</source>
        <translation>The source file was not found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー元が通常のファイルではありません</source>
        <translation>The source is not a regular file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイル名として使えない名前です</source>
        <translation>Not a valid file name</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>番号 %1 の項目とコピー先が同じです: %2</source>
        <translation>Same target name as entry No. %1: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>前の項目とコピー先が同じです: %1</source>
        <translation>Same target name as an earlier entry: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピー元のファイルを読む権限がありません</source>
        <translation>No permission to read the source file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先に同じ名前のフォルダがあります: コピーしません</source>
        <translation>A folder with the same name is in the output folder: not copied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>この出力先 (%1) では使えないファイル名です</source>
        <translation>The output folder’s file system (%1) does not allow this file name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>この出力先では使えないファイル名です</source>
        <translation>The output folder’s file system does not allow this file name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>4 GiB 以上のファイルは、この出力先 (%1) にはコピーできません</source>
        <translation>Files of 4 GiB or more cannot be copied to this output folder (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4 GiB 以上のファイルは、この出力先にはコピーできません</source>
        <translation>Files of 4 GiB or more cannot be copied to this output folder</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>番号 %1 の項目のコピー元を上書きしてしまうため、コピーしません</source>
        <translation>Not copied: it would overwrite the source of entry No. %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>後の項目のコピー元を上書きしてしまうため、コピーしません</source>
        <translation>Not copied: it would overwrite the source of a later entry</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>フォルダ「%1」と同じ名前のファイルがあるため、コピーしません</source>
        <translation>A file has the name of the folder “%1”: not copied</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先ディレクトリに書き込めないため、コピーしません</source>
        <translation>Not copied: the output folder cannot be written to</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1: コピーします</source>
        <translation>%1: will be copied</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>トラック %1/%2</source>
        <translation>track %1/%2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>タイトル「%1 …」</source>
        <translation>title “%1 …”</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>［タグ: %1］</source>
        <translation>[tags: %1]</translation>
    </message>
</context>
<context>
    <name>Playlist</name>
    <message>
        <location filename="../src/core/Playlist.cpp" line="+347"/>
        <source>UTF-8 ではない文字があるため、プレイリストを読めませんでした。</source>
        <translation>Could not read the playlist: it has characters that are not UTF-8.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>UTF-16 として読めない文字があるため、プレイリストを読めませんでした。</source>
        <translation>Could not read the playlist: it has characters that are not valid UTF-16.</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>XSPF ではない XML のため、プレイリストとして読めませんでした。</source>
        <translation>Could not read this as a playlist: it is XML but not XSPF.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>通常のファイルではないため、プレイリストとして読めませんでした。</source>
        <translation>Could not read this as a playlist: it is not a regular file.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 GiB を超えるファイルは、プレイリストとして読めません。</source>
        <translation>A file larger than 1 GiB cannot be read as a playlist.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>プレイリストを読み込めませんでした (%1)。</source>
        <translation>Could not read the playlist (%1).</translation>
    </message>
    <message>
        <location line="+90"/>
        <source>プレイリスト「%1」は入れ子が %2 段より深いため、読みませんでした。</source>
        <translation>Did not read the playlist “%1”: it is nested more than %2 levels deep.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>プレイリスト「%1」は循環して自分自身を含むため、二度目は読みませんでした。</source>
        <translation>Did not read the playlist “%1” a second time: it names itself through the playlists it names.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>プレイリスト「%1」: %2</source>
        <translation>Playlist “%1”: %2</translation>
    </message>
    <message numerus="yes">
        <location line="+39"/>
        <source>プレイリストの %n 件は、大文字小文字や文字の合成の違いを見て見つけました。</source>
        <translation>
            <numerusform>%n file of the playlists was found under a name that differs in letter case or accent composition.</numerusform>
            <numerusform>%n files of the playlists were found under names that differ in letter case or accent composition.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunJournal</name>
    <message>
        <location filename="../src/core/RunJournal.cpp" line="+857"/>
        <source>%1 に「%2」へ行ったコピーを取り消します。</source>
        <translation>This undoes the copy to “%2” made at %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>このコピーは最後まで終わっていません (中止されたか、途中で止まりました)。</source>
        <translation>That copy did not finish (it was cancelled or stopped partway).</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>取り消しますか?</source>
        <translation>Undo the copy?</translation>
    </message>
    <message numerus="yes">
        <location line="-9"/>
        <source>コピーした %n 件のファイルのうち、その後変更されていないものを削除します。</source>
        <translation>
            <numerusform>The %n file copied will be deleted if it has not changed since.</numerusform>
            <numerusform>Of the %n files copied, those that have not changed since will be deleted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>名前を変更した %n 件のファイルは、元の名前に戻します。</source>
        <translation>
            <numerusform>The %n file renamed will get its old name back.</numerusform>
            <numerusform>The %n files renamed will get their old names back.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>このコピーは既にあった %n 件のファイルを上書きしました。上書きされたファイルは元に戻せません。削除するのは、このコピーが新しく作ったファイルだけです。</source>
        <translation>
            <numerusform>It overwrote %n file that was already there. An overwritten file cannot be restored; only the files the copy created will be deleted.</numerusform>
            <numerusform>It overwrote %n files that were already there. Overwritten files cannot be restored; only the files the copy created will be deleted.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+10"/>
        <source>取り消せるコピーはありません。</source>
        <translation>There is no copy to undo.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>これはこのウィンドウが行ったコピーではありません (sortena-copy か別のウィンドウが行ったものです)。</source>
        <translation>This copy was not made by this window (sortena-copy or another window made it).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>実行中のコピーは取り消せません。終わってから、もう一度取り消してください。</source>
        <translation>A copy that is still running cannot be undone. Undo it again once it has finished.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先には、コピーしたときとは別の媒体があります。何も削除しませんでした。</source>
        <translation>The output folder is now on a different medium than at the time of the copy. Nothing was deleted.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先「%1」はコピーの後でシンボリックリンクに置き換わっています。何も削除しませんでした。</source>
        <translation>The output folder &quot;%1&quot; has been replaced by a symbolic link since the copy. Nothing was deleted.</translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>%n 件のファイルを削除しました。</source>
        <translation>
            <numerusform>Deleted %n file.</numerusform>
            <numerusform>Deleted %n files.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n 件のファイルを元の名前に戻しました。</source>
        <translation>
            <numerusform>Gave %n file its old name back.</numerusform>
            <numerusform>Gave %n files their old names back.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>途中で止まったコピーの書きかけのファイル %n 件も削除しました。</source>
        <translation>
            <numerusform>Also deleted %n partly written file left by the interrupted copy.</numerusform>
            <numerusform>Also deleted %n partly written files left by the interrupted copy.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+5"/>
        <source>次の %n 件は残しました:</source>
        <translation>
            <numerusform>Kept %n file:</numerusform>
            <numerusform>Kept %n files:</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (コピーの後で変更されたか、別のファイルに置き換わっています)</source>
        <translation>%1 (changed or replaced since the copy)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (既にあったファイルを上書きしたもので、元のファイルは戻せません)</source>
        <translation>%1 (it overwrote a file that was there; that file cannot be restored)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (コピーした出力先フォルダの外にあります)</source>
        <translation>%1 (outside the folder the run copied into)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (古い形式の記録のため、コピーしたときのままか確かめられません)</source>
        <translation>%1 (recorded in an older format, so it cannot be confirmed to be unchanged since the copy)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 (名前を変更した後で変更されたか、元の名前が使われているため、そのままです)</source>
        <translation>%1 (left as it is: it changed after it was renamed, or its old name is taken)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>削除できませんでした: %1</source>
        <translation>Could not delete: %1</translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>%n 件のファイルは既にありませんでした。</source>
        <translation>
            <numerusform>%n file was already gone.</numerusform>
            <numerusform>%n files were already gone.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <location filename="../src/core/Settings.cpp" line="+34"/>
        <source>設定ファイル「%1」は通常のファイルではないため、既定の設定で始め、このファイルは書き換えません。</source>
        <translation>The settings file “%1” is not a regular file. Starting with the default settings; the file will not be changed.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>設定ファイル「%1」は 1 MiB を超えているため、既定の設定で始め、このファイルは書き換えません。</source>
        <translation>The settings file “%1” is larger than 1 MiB. Starting with the default settings; the file will not be changed.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>設定ファイル「%1」を読み込めませんでした (%2)。既定の設定で始め、このファイルは書き換えません。</source>
        <translation>Could not read the settings file “%1” (%2). Starting with the default settings; the file will not be changed.</translation>
    </message>
</context>
<context>
    <name>UpdateRun</name>
    <message>
        <location filename="../src/core/UpdateRun.cpp" line="+232"/>
        <source>そのまま</source>
        <translation>Keep</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>名前を変更 (%1 → %2)</source>
        <translation>Rename (%1 → %2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>コピーをフォルダに分けるとき (1フォルダの最大ファイル数) は、出力先を更新できません。更新するときは最大ファイル数を 0 (制限なし) にしてください。</source>
        <translation>An output folder whose copies are split into folders (the most files a folder) cannot be updated. To update it, set the most files a folder to 0 (no limit).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>そのまま %1 件、名前を変更 %2 件、コピー %3 件、削除 %4 件</source>
        <translation>%1 kept, %2 renamed, %3 copied, %4 deleted</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>出力先を更新しました: そのまま %1 件、名前を変更 %2 件、コピー %3 件、削除 %4 件。</source>
        <translation>Output folder updated: %1 kept, %2 renamed, %3 copied, %4 deleted.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>中止しました。</source>
        <translation>Cancelled.</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n 件はコピーも名前の変更もできませんでした:</source>
        <translation>
            <numerusform>%n file could be neither copied nor renamed:</numerusform>
            <numerusform>%n files could be neither copied nor renamed:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+12"/>
        <source>%n 件のコピーは、計画の後で変更されたため削除しませんでした。</source>
        <translation>
            <numerusform>%n copy was not deleted: it changed after the plan was made.</numerusform>
            <numerusform>%n copies were not deleted: they changed after the plan was made.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先のファイルをリストの順に並べ直せませんでした (%1)。</source>
        <translation>The files in the output folder could not be put back in the list&apos;s order (%1).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先への書き込みを最後まで終えられませんでした (%1)。</source>
        <translation>Writing to the output folder could not be finished (%1).</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>出力先「%1」をリストに合わせて更新します。</source>
        <translation>The output folder &quot;%1&quot; will be updated to match the list.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>リストから外れたコピー %n 件を削除します。</source>
        <translation>
            <numerusform>%n copy whose entry left the list will be deleted.</numerusform>
            <numerusform>%n copies whose entries left the list will be deleted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>リストから外れたコピー %n 件は残します。</source>
        <translation>
            <numerusform>%n copy whose entry left the list will be kept.</numerusform>
            <numerusform>%n copies whose entries left the list will be kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n 件は、同じ名前のファイルがすでに出力先にあります (このツールが作ったと確かめられないファイルは、名前を変えることも削除することもしません)。</source>
        <translation>
            <numerusform>%n entry finds a file of its name in the output folder already (a file this tool cannot prove it made is never renamed or removed).</numerusform>
            <numerusform>%n entries find a file of their name in the output folder already (a file this tool cannot prove it made is never renamed or removed).</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>更新しますか?</source>
        <translation>Update it?</translation>
    </message>
</context>
</TS>
