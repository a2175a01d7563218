<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>Commands</name>
    <message>
        <location filename="../src/cli/Commands.cpp" line="+135"/>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>%1%2</source>
        <extracomment>Two sentences one after the other</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>削除</source>
        <translation>delete</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>標準入力を読み込めませんでした (%1)。リストは作りませんでした。</source>
        <translation>Could not read standard input (%1). No list was made.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>標準入力のパスが 1 GiB を超えたため、リストは作りませんでした。</source>
        <translation>The paths on standard input come to more than 1 GiB. No list was made.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>標準入力に %1 バイトを超えるパスがあるため、リストは作りませんでした。</source>
        <translation>A path on standard input is longer than %1 bytes. No list was made.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>標準入力に %1 バイトを超えるパスがあるため、リストは作りませんでした。(NUL 区切りなら -0 を付けてください)</source>
        <translation>A path on standard input is longer than %1 bytes. No list was made. (For paths separated by NUL, add -0.)</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>プレイリスト「%1」: %2リストは作りませんでした。</source>
        <translation>Playlist “%1”: %2 No list was made.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <location line="+50"/>
        <source>完了</source>
        <translation>finished</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>途中で終了</source>
        <translation>stopped partway</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>標準入力</source>
        <translation>standard input</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>1 GiB を超えるリストは読み込めません。</source>
        <translation>A list larger than 1 GiB cannot be read.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>読み込めませんでした。
（%1）</source>
        <translation>It could not be read.
(%1)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>リストファイル「%1」を読み込めませんでした。
%2</source>
        <translation>Could not read the list file “%1”.
%2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>リストファイル「%1」を開けませんでした。
%2</source>
        <translation>Could not open the list file “%1”.
%2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>(--out で出力先を指定することもできます)</source>
        <translation>(You can also give the output folder with --out.)</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>%1 使える機器は --list-devices で一覧表示します。</source>
        <translation>%1 --list-devices lists the devices there are.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>文字を扱う部品を読み込めないため、名前は ASCII にしません: %1</source>
        <translation>The text module cannot be loaded, so the names are not made ASCII: %1</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>更新の計画: %1。</source>
        <translation>Update plan: %1.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+11"/>
        <location line="+12"/>
        <source>(--dry-run: 何もコピーしていません)</source>
        <translation>(--dry-run: nothing was copied)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>書き込み中…</source>
        <translation>Writing to disk…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>読み戻して確かめています…</source>
        <translation>Reading the copies back…</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>画像を扱う部品を読み込めないため、画像は合わせられません: %1</source>
        <translation>The pictures cannot be fitted: the part that handles them could not be loaded: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>タグを扱う部品を読み込めないため、タグは書けません: %1</source>
        <translation>The tags cannot be written: the part that handles them could not be loaded: %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>読み戻して確かめられませんでした: %1: %2</source>
        <translation>Read-back failed: %1: %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピーできませんでした: %1 -&gt; %2: %3</source>
        <translation>Could not copy %1 -&gt; %2: %3</translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+13"/>
        <location line="+8"/>
        <source>中断しました。</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>出力先を更新しました: そのまま %1 件、名前を変更 %2 件、コピー %3 件 (%4)、削除 %5 件 (%6)。</source>
        <translation>Output folder updated: %1 kept, %2 renamed, %3 copied (%4), %5 deleted (%6).</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n 件は削除しませんでした (計画の後で変更されています)。</source>
        <translation>
            <numerusform>%n file was not deleted (it changed after the plan was made).</numerusform>
            <numerusform>%n files were not deleted (they changed after the plan was made).</numerusform>
        </translation>
    </message>
    <message>
        <location line="+21"/>
        <source>出力先のファイルをリストの順に並べ直せませんでした (%1)。もう一度更新すると、並べ直します。</source>
        <translation>The files in the output folder could not be put back in the list&apos;s order (%1). Updating again puts them in order.</translation>
    </message>
    <message numerus="yes">
        <location line="+158"/>
        <source>%n 件のファイルを元の名前に戻します。</source>
        <translation>
            <numerusform>%n file will get its old name back.</numerusform>
            <numerusform>%n files will get their old names back.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>残します: %1 (名前を変更した後で変更されたか、元の名前が使われています)</source>
        <translation>Left: %1 (it changed after it was renamed, or its old name is taken)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>残します: %1 (コピーした出力先フォルダの外にあります)</source>
        <translation>Keeping: %1 (outside the folder the run copied into)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>残します: %1 (古い形式の記録のため、コピーしたときのままか確かめられません)</source>
        <translation>Keeping: %1 (recorded in an older format, so it cannot be confirmed to be unchanged since the copy)</translation>
    </message>
    <message numerus="yes">
        <location line="-510"/>
        <source>プレイリストの %n 件はファイルが見つからないため、リストに入れませんでした: %1 ほか %2 件</source>
        <translation>
            <numerusform>%n playlist entry was left out of the list because its file was not found: %1 and %2 more</numerusform>
            <numerusform>%n playlist entries were left out of the list because their files were not found: %1 and %2 more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>プレイリストの %n 件はファイルが見つからないため、リストに入れませんでした: %1</source>
        <translation>
            <numerusform>%n playlist entry was left out of the list because its file was not found: %1</numerusform>
            <numerusform>%n playlist entries were left out of the list because their files were not found: %1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+22"/>
        <source>並べ替えに要るモジュールを読み込めません (%1)。リストは作りませんでした。</source>
        <translation>Could not load the module this sort needs (%1). No list was made.</translation>
    </message>
    <message numerus="yes">
        <location line="+43"/>
        <source>%n 件</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+167"/>
        <source>%n 件中 %1 件がコピーされます (%2)。</source>
        <translation>
            <numerusform>%1 of %n file would be copied (%2).</numerusform>
            <numerusform>%1 of %n files would be copied (%2).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>%n 件はコピーされません。</source>
        <translation>
            <numerusform>%n file would not be copied.</numerusform>
            <numerusform>%n files would not be copied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+89"/>
        <source>%n 件中 %1 件をコピーしました (%2、%3)。</source>
        <translation>
            <numerusform>Copied %1 of %n file (%2, %3).</numerusform>
            <numerusform>Copied %1 of %n files (%2, %3).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-10"/>
        <location line="+12"/>
        <source>%n 件はコピーできませんでした。</source>
        <translation>
            <numerusform>%n file could not be copied.</numerusform>
            <numerusform>%n files could not be copied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-7"/>
        <location line="+9"/>
        <location line="+3"/>
        <source>%n 件は未実行です。</source>
        <translation>
            <numerusform>%n file was not attempted.</numerusform>
            <numerusform>%n files were not attempted.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+13"/>
        <source>プレイリスト「%1」を作りました。</source>
        <translation>Wrote the playlist “%1”.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先への書き込みを最後まで終えられませんでした (%1)。取り外す前に、コピーしたファイルを確かめてください。</source>
        <translation>Could not finish writing to the output folder (%1). Check the copied files before removing the device.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>出力先、接頭語、接尾語には改行を含められません。</source>
        <translation>The output folder, prefix and suffix cannot contain line breaks.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>出力先、接頭語、接尾語は UTF-8 でなければリストに書けません: %1</source>
        <translation>The output folder, prefix and suffix must be UTF-8 to go into a list: %1</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>「%1」は名前が UTF-8 でないため、リストに入れられません。</source>
        <translation>“%1” was left out of the list: its name is not UTF-8.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>リストに入れるファイルがありません。リストは作りませんでした。</source>
        <translation>No files to put in the list. No list was made.</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>改行を含むファイル名「%1」はリストに入れられません。</source>
        <translation>The file name “%1” contains a line break and cannot go in a list.</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>ファイル「%1」が見つかりません。リストは作りませんでした。</source>
        <translation>The file “%1” was not found. No list was made.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>「%1」は通常のファイルではありません。リストは作りませんでした。</source>
        <translation>“%1” is not a regular file. No list was made.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>リストファイル「%1」はすでにあります。置き換えるときは --force を付けてください。</source>
        <translation>The list file “%1” already exists. Add --force to replace it.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>リストファイル「%1」: %2</source>
        <translation>List file “%1”: %2</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>リストファイル「%1」に %n 件を書き込みました。</source>
        <translation>
            <numerusform>Wrote the list file “%1” with %n entry.</numerusform>
            <numerusform>Wrote the list file “%1” with %n entries.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+65"/>
        <source>%n 件のファイルを削除します。(--dry-run: 何も削除していません)</source>
        <translation>
            <numerusform>%n file would be deleted. (--dry-run: nothing was deleted)</numerusform>
            <numerusform>%n files would be deleted. (--dry-run: nothing was deleted)</numerusform>
        </translation>
    </message>
    <message>
        <location line="-2"/>
        <source>%1 の「%2」へのコピーを取り消します。</source>
        <translation>Undoing the copy to “%2” (%1).</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>残します: %1 (コピーの後で変更されたか、別のファイルに置き換わっています)</source>
        <translation>Keeping %1 (changed since the copy, or replaced by another file)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>残します: %1 (既にあったファイルを上書きしたもので、元のファイルは戻せません)</source>
        <translation>Keeping %1 (it overwrote a file that was there before, which cannot be brought back)</translation>
    </message>
</context>
<context>
    <name>PlanJson</name>
    <message>
        <location filename="../src/cli/PlanJson.cpp" line="+292"/>
        <source>未実行 (中断したため、コピーしませんでした)</source>
        <translation>Not attempted (the run was stopped before it)</translation>
    </message>
</context>
<context>
    <name>ProgressBar</name>
    <message>
        <location filename="../src/cli/ProgressBar.cpp" line="+158"/>
        <source>%1/%2 件</source>
        <translation>%1/%2</translation>
    </message>
</context>
<context>
    <name>SortenaCopy</name>
    <message>
        <location filename="../src/cli/main.cpp" line="+103"/>
        <source>%1 の値「%2」を数として読めません</source>
        <translation>the value “%2” of %1 is not a number</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>オプションに値を付けてください</source>
        <translation>an option needs a value</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>%1 に値を付けてください</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>使い方の例:
  sortena-copy LIST.lst                  リストファイルのとおりにコピーします
  sortena-copy --dry-run LIST.lst        コピーせずに、何が起こるかを表示します
  sortena-copy --make-list new.lst --out ~/out *.mp3
                                         ファイルを並べた順のリストファイルを作ります
  find . -name &apos;*.mp3&apos; -print0 | sort -z | sortena-copy --make-list new.lst -0 -
                                         標準入力のパス (- の位置) でリストを作ります
  sortena-copy --make-list car.lst --playlist car.m3u8 --out /media/stick
                                         プレイリストの順のリストファイルを作ります
  sortena-copy --write-playlist car.m3u8 car.lst
                                         コピーしたファイルのプレイリストも出力先に作ります
  sortena-copy --undo                    直前のコピーを取り消します (変更されたファイルは残します)

終了コード:
  0  すべての項目をコピーしました (--dry-run では、すべてコピーされる見込みです)
  1  コピーできなかった項目があります (標準エラーに理由を表示します)。--make-list では、リストに書けない名前のファイルを除きました
  2  引数またはリストファイルが正しくないか、出力先が使えないか、リストか標準出力に書き込めません

Ctrl-C (SIGINT) か SIGTERM で中断すると、コピー中のファイルを終えて集計を表示してから、そのシグナルで終了します (シェルには 130、143 と見えます)。</source>
        <translation>Examples:
  sortena-copy LIST.lst                  Copy as the list file says
  sortena-copy --dry-run LIST.lst        Show what would happen, copy nothing
  sortena-copy --make-list new.lst --out ~/out *.mp3
                                         Make a list file of the files in order
  find . -name &apos;*.mp3&apos; -print0 | sort -z | sortena-copy --make-list new.lst -0 -
                                         Make a list of the paths piped in
  sortena-copy --make-list car.lst --playlist car.m3u8 --out /media/stick
                                         Make a list in the playlist&apos;s order
  sortena-copy --write-playlist car.m3u8 car.lst
                                         Also write a playlist of the copies
  sortena-copy --undo                    Undo the last copy, keep changed files

Exit status:
  0  Every entry was copied (with --dry-run: every entry would be)
  1  Some entries could not be copied (the reasons are on standard error); with --make-list, a file whose name a list cannot hold was left out
  2  Bad arguments or list file, an output folder that cannot be used, or a list or standard output that cannot be written

Stopped by Ctrl-C (SIGINT) or SIGTERM, it finishes the file at hand, writes its summary, and then ends by that signal (a shell shows 130, 143).</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>%1 は値を取りません</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>引数を読み取れません (%1)</source>
        <translation>cannot read the arguments (%1)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1 から %2 までの数を指定してください</source>
        <translation>give a number from %1 to %2</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>標準出力に書き込めませんでした (%1)。</source>
        <translation>Could not write to standard output (%1).</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>ソルテナのリストファイルのとおりに、連番を付けてファイルをコピーします。</source>
        <translation>Copies files under numbered names, in the order of a Sortena list file.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>引数</source>
        <translation>Arguments</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>使い方</source>
        <translation>Usage</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>この説明を表示して終了します</source>
        <translation>Show this help and exit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>版を表示して終了します</source>
        <translation>Show the version and exit</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>実行するリストファイル (--make-list では、リストに入れるファイル)</source>
        <translation>The list file to run (with --make-list: the files
to put in the list)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>出力先ディレクトリ (リストファイルの出力先に代えて)</source>
        <translation>Output folder, in place of the list file&apos;s</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピーせずに、計画だけを表示します</source>
        <translation>Show the plan without copying</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>計画または結果を JSON で標準出力に書きます</source>
        <translation>Write the plan or the result as JSON to standard
output</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>進み具合と最後の集計を表示しません</source>
        <translation>Show neither the progress nor the summary</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>FILE を並べた順のリストファイルを作ります (カテゴリは AA)</source>
        <translation>Make a list file of the files in the order given
(category AA)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>接頭語 (--make-list)</source>
        <translation>Prefix (--make-list)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>接尾語 (--make-list、既定は _)</source>
        <translation>Suffix (--make-list, default _)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>連番桁数 0 から 19 (--make-list、既定は 3)</source>
        <translation>Digits of the number, 0 to 19 (--make-list,
default 3)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>連番初期値 (--make-list、既定は 1)</source>
        <translation>First number (--make-list, default 1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>同じ名前のリストファイルを置き換えます (--make-list)</source>
        <translation>Replace a list file of that name (--make-list)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>FILE の - で読む標準入力のパスを NUL 区切りにします (find -print0 と組み合わせて)</source>
        <translation>The paths read from standard input (-) end with
NUL (for find -print0)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>M3U、M3U8、PLS のプレイリストの項目を、その順にリストに入れます (--make-list、何度でも、FILE より前に)</source>
        <translation>Put the entries of an M3U, M3U8 or PLS playlist
in the list, in its order (--make-list; may be
given more than once; before the files)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>リストの並べ替え (--make-list): natural 名前の自然順、track ディスクとトラック番号順、taken 撮影日時順 (なければ更新日時)、mtime 更新日時順</source>
        <translation>Sort the list (--make-list): natural (names as
people read them), track (disc and track number),
taken (time taken, else modification time),
mtime (modification time)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>連番をカテゴリごとに振り直します (この実行だけ)</source>
        <translation>Number each category from the start (this run
only)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>コピーしたファイルの M3U8 プレイリストを、この名前で出力先に作ります</source>
        <translation>Write an M3U8 playlist of the copies under this
name in the output folder</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>機器で再生できる形式を拡張子で (mp3,m4a,wma)。ほかの形式の曲は変換します (既定はすべて)</source>
        <translation>The formats the device plays, by extension (mp3,m4a,wma); songs in other formats are converted (default: all)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>変換先: mp3、m4a、ogg、opus (既定は mp3、ffmpeg を使います)</source>
        <translation>What to convert to: mp3, m4a, ogg or opus (default mp3; uses ffmpeg)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>変換の品質: mp3 は VBR の V0 から V9 (既定は V2)、ほかはビットレート (既定は 192k)</source>
        <translation>Conversion quality: for mp3 a VBR level V0 to V9 (default V2), for the others a bitrate (default 192k)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>画像を合わせる大きさ: 写真などをこの中に縮小し、向きを正して JPEG にします (1920x1080)</source>
        <translation>Fit pictures into this size: photos and other pictures are scaled down into it, turned upright and made JPEGs (1920x1080)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>コピーのタグに書くもの: track リストの順のトラック番号、title タイトルの前に番号 (track,title で両方)</source>
        <translation>What the copies&apos; tags get: track, the track number in list order; title, the number before the title (track,title for both)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>MP3 のコピーのタグを ID3v2.3 で書き、ID3v1.1 も添えます</source>
        <translation>Write the MP3 copies&apos; tags as ID3v2.3, with an ID3v1.1 tag beside them</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>コピーの後、出力先から読み戻して確かめ、ファイルの並び順も調べます</source>
        <translation>After copying, read the copies back from the output folder and check the order of its files</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>1 フォルダの最大ファイル数: コピーを 01、02 … のフォルダに N 件ずつ分けます (0 は制限なし)</source>
        <translation>Most files in a folder: puts N copies into each of the folders 01, 02, … (0 for no limit)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>機器の設定 (NAME.ini) を使います。コマンドラインのオプションが優先します</source>
        <translation>Uses the device profile (NAME.ini); options on the command line win over it</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>使える機器の設定を一覧表示します</source>
        <translation>Lists the device profiles there are</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先をリストに合わせて更新します: 新しいファイルだけをコピーし、ほかは名前を変え、リストから外れたコピーを削除します</source>
        <translation>Update the output folder to match the list: copy only new files, rename the others, and delete the copies whose entries left the list</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>リストから外れたコピーを削除せずに残します (--update)</source>
        <translation>Keep the copies whose entries left the list instead of deleting them (--update)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>直前のコピーで作ったファイルを削除します (--dry-run、--json も可)</source>
        <translation>Delete the files the last copy made (--dry-run
and --json apply)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>取り消せるコピーを新しい順に表示します: 日時、出力先、件数、終わり方 (--json も可)</source>
        <translation>List the copies that can be undone, newest first:
time, output folder, copies, how it ended
(--json applies)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>使えないオプションです: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>--undo-list と一緒には使えません</source>
        <translation>cannot be used with --undo-list</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 と一緒には使えません</source>
        <translation>cannot be used with %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+22"/>
        <source>リストファイルは指定できません</source>
        <translation>takes no list file</translation>
    </message>
    <message>
        <location line="-17"/>
        <source>--make-list と一緒には使えません</source>
        <translation>cannot be used with --make-list</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>natural、track、taken、mtime のどれかを指定してください</source>
        <translation>give one of natural, track, taken, mtime</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>リストに入れるファイルかプレイリストを指定してください</source>
        <translation>give the files or playlists to put in the list</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>--list-devices と一緒には使えません</source>
        <translation>cannot be used with --list-devices</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>--make-list と一緒にだけ使えます</source>
        <translation>can only be used with --make-list</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>--update と一緒にだけ使えます</source>
        <translation>can only be used with --update</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>リストファイルを指定してください</source>
        <translation>give a list file</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>リストファイルは一つだけ指定してください</source>
        <translation>give only one list file</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>機器の名前には英数字と - _ . だけが使えます</source>
        <translation>a device name takes only letters, digits and - _ .</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>拡張子をコンマで区切って指定してください (mp3,m4a)</source>
        <translation>give extensions separated by commas (mp3,m4a)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>mp3、m4a、ogg、opus のどれかを指定してください</source>
        <translation>give one of mp3, m4a, ogg, opus</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>mp3 の品質は V0 から V9 で指定してください</source>
        <translation>give the mp3 quality as V0 to V9</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ビットレートを 32k から 512k で指定してください (opus は 6k から)</source>
        <translation>give a bitrate from 32k to 512k (for opus from 6k)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>track、title か track,title を指定してください</source>
        <translation>give track, title or track,title</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>幅x高さで指定してください (1920x1080)</source>
        <translation>give width x height (1920x1080)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>プレイリストは出力先に作ります。名前に / は使えません</source>
        <translation>the playlist is written in the output folder; its name cannot contain /</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>名前は .m3u8 か .m3u で終えてください</source>
        <translation>the name must end in .m3u8 or .m3u</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>ライセンス: MIT ライセンス (無保証です)。全文は /usr/share/doc/sortena/copyright にあります。</source>
        <translation>License: MIT (no warranty). The full text is in /usr/share/doc/sortena/copyright.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>引数が正しくありません: %1
使い方は sortena-copy --help で確かめてください。</source>
        <translation>invalid arguments: %1
See sortena-copy --help for the usage.</translation>
    </message>
</context>
</TS>
