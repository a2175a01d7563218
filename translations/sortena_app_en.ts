<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>Main</name>
    <message>
        <location filename="../src/app/main.cpp" line="+17"/>
        <source>使い方: sortena [FILE.lst]
ソルテナのウィンドウを開きます。リストファイルを指定すると、それを開いて始めます。

オプション:
  -h, --help     この説明を表示して終了します
  -v, --version  版を表示して終了します

コマンドラインでのコピーは sortena-copy --help をご覧ください。
</source>
        <translation>Usage: sortena [FILE.lst]
Opens the Sortena window. Given a list file, it starts with that list open.

Options:
  -h, --help     Show this help and exit
  -v, --version  Show the version and exit

For copying from the command line, see sortena-copy --help.
</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>使い方は sortena --help で確かめてください。
</source>
        <translation>See sortena --help for the usage.
</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>使えないオプションです: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>sortena: 引数が正しくありません: %1
</source>
        <translation>sortena: invalid arguments: %1
</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>sortena: リストファイルは一つだけ指定してください。
</source>
        <translation>sortena: give only one list file.
</translation>
    </message>
</context>
<context>
    <name>sortena::PreviewModel</name>
    <message>
        <location filename="../src/app/Preview.cpp" line="+223"/>
        <source>番号</source>
        <translation>No.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー元</source>
        <translation>Source</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピー先のファイル名</source>
        <translation>Target File Name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>状態</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>sortena::TCopyProgressDlg</name>
    <message>
        <location filename="../src/app/CopyProgress.cpp" line="+30"/>
        <location line="+113"/>
        <source>コピーの実行中</source>
        <translation>Copying</translation>
    </message>
    <message>
        <location line="-97"/>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <location line="+9"/>
        <location line="+94"/>
        <source>%1 / %n 件をコピーしました</source>
        <translation>
            <numerusform>Copied %1 of %n file</numerusform>
            <numerusform>Copied %1 of %n files</numerusform>
        </translation>
    </message>
    <message>
        <location line="-88"/>
        <location line="+35"/>
        <source>&#x3000;(中止しています)</source>
        <translation> (cancelling)</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>中止中...</source>
        <translation>Cancelling...</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>ファイルを調べています…</source>
        <translation>Checking the files…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>書き込み中…&#x3000;取り外さないでください</source>
        <translation>Writing…  Do not remove the medium</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>読み戻して確かめています…&#x3000;取り外さないでください</source>
        <translation>Reading the copies back…  Do not remove the medium</translation>
    </message>
</context>
<context>
    <name>sortena::TMainWnd</name>
    <message>
        <location filename="../src/app/Unit1Edit.cpp" line="+155"/>
        <source>プレイリスト「%1」: %2</source>
        <translation>Playlist “%1”: %2</translation>
    </message>
    <message>
        <location line="-67"/>
        <location line="+85"/>
        <location line="+22"/>
        <source>ファイルの追加</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <location line="-104"/>
        <location filename="../src/app/Unit1File.cpp" line="+42"/>
        <location line="+7"/>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MP3ファイル (*.mp3)</source>
        <translation>MP3 files (*.mp3)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WAVEファイル (*.wav)</source>
        <translation>WAVE files (*.wav)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音楽ファイル (*.mp3 *.wav *.midi *.aux)</source>
        <translation>Music files (*.mp3 *.wav *.midi *.aux)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>BMPファイル (*.bmp)</source>
        <translation>BMP files (*.bmp)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>JPEGファイル (*.jpg *.jpeg)</source>
        <translation>JPEG files (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GIFファイル (*.gif)</source>
        <translation>GIF files (*.gif)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>画像ファイル (*.bmp *.jpg *.jpeg *.gif *.png *.tiff)</source>
        <translation>Image files (*.bmp *.jpg *.jpeg *.gif *.png *.tiff)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/app/Unit1File.cpp" line="-7"/>
        <source>テキストファイル (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>プレイリスト (*.m3u *.m3u8 *.pls *.xspf)</source>
        <translation>Playlists (*.m3u *.m3u8 *.pls *.xspf)</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>プレイリストを読んでいます…</source>
        <translation>Reading the playlist…</translation>
    </message>
    <message numerus="yes">
        <location line="+40"/>
        <source>プレイリストにある %n 個のファイルが見つからないため、リストに加えませんでした。</source>
        <translation>
            <numerusform>%n file in the playlist was not found and was not added to the list.</numerusform>
            <numerusform>%n files in the playlist were not found and were not added to the list.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>ほか %n 個</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+11"/>
        <source>選択された %n個のファイルをリストから削除します。
よろしいですか？</source>
        <translation>
            <numerusform>Remove the %n selected file from the list?</numerusform>
            <numerusform>Remove the %n selected files from the list?</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>削除</source>
        <translation>Remove Files</translation>
    </message>
    <message>
        <location line="+130"/>
        <source>並べ替え</source>
        <translation>Sort</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%1 / %n 件のファイルを調べました</source>
        <translation>
            <numerusform>Read %1 of %n file</numerusform>
            <numerusform>Read %1 of %n files</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/app/Unit1.cpp" line="+99"/>
        <source>ソルテナ</source>
        <translation>Sortena</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>新規作成 (&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ファイルを開く (&amp;O) ...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>名前を付けて保存 (&amp;N) ...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>上書き保存 (&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>最近使ったファイル (&amp;R)</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>終了 (&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>元に戻す (&amp;Z)</source>
        <translation>U&amp;ndo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>やり直し (&amp;Y)</source>
        <translation>R&amp;edo</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ファイルの追加 (&amp;A)</source>
        <translation>&amp;Add Files</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ファイルの削除 (&amp;D)</source>
        <translation>&amp;Remove Files</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>１つ上へ (&amp;U)</source>
        <translation>&amp;Up</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>１つ下へ (&amp;D)</source>
        <translation>&amp;Down</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>先頭へ (&amp;T)</source>
        <translation>To &amp;Top</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>終端へ (&amp;E)</source>
        <translation>To &amp;Bottom</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>並べ替え (&amp;O)</source>
        <translation>S&amp;ort</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>名前順 (&amp;N)</source>
        <translation>By &amp;Name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>フォルダ順 (&amp;F)</source>
        <translation>By &amp;Folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>逆順 (&amp;R)</source>
        <translation>&amp;Reverse</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>トラック番号順 (&amp;T)</source>
        <translation>By Trac&amp;k Number</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>撮影日時順 (&amp;P)</source>
        <translation>By Time &amp;Taken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>更新日時順 (&amp;M)</source>
        <translation>By &amp;Modification Time</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>すべて選択 (&amp;S)</source>
        <translation>&amp;Select All</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>カテゴリ設定 (&amp;C) ...</source>
        <translation>Set &amp;Category...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>連番書式設定 (&amp;N) ...</source>
        <translation>Numbering &amp;Format...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先の選択 (&amp;O) ...</source>
        <translation>Choose Output Fo&amp;lder...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>実行(&amp;R)</source>
        <translation>&amp;Run</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+190"/>
        <source>連番を付加してコピーを実行(&amp;R)</source>
        <translation>&amp;Copy with Numbers</translation>
    </message>
    <message>
        <location line="-189"/>
        <source>ソルテナ（選択範囲のみ出力） (&amp;S)</source>
        <translation>Copy &amp;Selected Only</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>実行結果のプレビュー (&amp;P) ...</source>
        <translation>&amp;Preview...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先を更新 (&amp;D) ...</source>
        <translation>Up&amp;date Output Folder...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>直前のコピーを取り消す (&amp;U) ...</source>
        <translation>&amp;Undo Last Copy...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>はじめにお読み下さい。(&amp;R)</source>
        <translation>&amp;Read Me First</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ﾍﾙﾌﾟの表示(&amp;H)</source>
        <translation>Show &amp;Help</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>バージョン情報(&amp;V)</source>
        <translation>&amp;About Sortena</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>新規作成</source>
        <translation>New</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイルを開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>上書き保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>ファイル追加</source>
        <translation>Add Files</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイル削除</source>
        <translation>Remove Files</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>カテゴリ</source>
        <translation>Category</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ファイル名</source>
        <translation>File Name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ディレクトリパス</source>
        <translation>Folder</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>ファイルの一覧</source>
        <translation>File list</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>先頭</source>
        <translation>Top</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>終端</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>コピー実行後にディレクトリを開く</source>
        <translation>Open the folder after copying</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>コピー後に読み戻して確かめる</source>
        <translation>Read the copies back to check them</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>コピーしたファイルを媒体から読み戻して書き込んだ内容と比べ、媒体上の並び順も確かめます</source>
        <translation>Reads each copy back from the medium, compares it with what was written, and checks the order of the files on the medium</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>参照(&amp;R)</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>出力先ディレクトリ</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <location line="+250"/>
        <source>ソルテナ[*]</source>
        <translation>Sortena[*]</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1[*] — ソルテナ</source>
        <translation>%1[*] — Sortena</translation>
    </message>
    <message>
        <location filename="../src/app/Unit1File.cpp" line="-20"/>
        <source>ファイル保存エラー</source>
        <translation>Could Not Save</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>ファイル読み込みエラー</source>
        <translation>Could Not Open</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>ファイル: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>ファイルを開く</source>
        <comment>the dialog&apos;s title</comment>
        <translation>Open List File</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+7"/>
        <source>リストファイル (*.lst)</source>
        <translation>List files (*.lst)</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>名前を付けてファイルを保存</source>
        <translation>Save List As</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>ファイル名.lst</source>
        <translation>Untitled.lst</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>データが編集されています。
保存しますか？</source>
        <translation>The data has been edited.
Save it?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ファイル保存確認</source>
        <translation>Save Changes</translation>
    </message>
    <message numerus="yes">
        <location line="+49"/>
        <source>%n 件のリスト「%1」を開きました</source>
        <translation>
            <numerusform>Opened “%1”, a list of %n entry</numerusform>
            <numerusform>Opened “%1”, a list of %n entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+15"/>
        <source>%n 件のリストを保存しました → %1</source>
        <translation>
            <numerusform>Saved the list of %n entry → %1</numerusform>
            <numerusform>Saved the list of %n entries → %1</numerusform>
        </translation>
    </message>
    <message>
        <location line="+29"/>
        <source>（なし）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>一覧を消去 (&amp;C)</source>
        <translation>&amp;Clear List</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>リストファイル「%1」が見つかりません。
最近使ったファイルの一覧から外しました。</source>
        <translation>The list file “%1” was not found.
It has been taken off the recent files.</translation>
    </message>
    <message>
        <location filename="../src/app/Unit1Run.cpp" line="+63"/>
        <source>出力先フォルダの選択</source>
        <translation>Choose Output Folder</translation>
    </message>
    <message>
        <location line="+14"/>
        <location line="+26"/>
        <location line="+102"/>
        <source>連番を付加してコピー</source>
        <translation>Copy with Numbers</translation>
    </message>
    <message numerus="yes">
        <location line="+17"/>
        <source>%n 件の番号が桁数に収まらないか負の数のため、名前の順がリストの順になりません。
</source>
        <translation>
            <numerusform>%n number does not fit the digits or is negative, so the names will not sort in the list&apos;s order.
</numerusform>
            <numerusform>%n numbers do not fit the digits or are negative, so the names will not sort in the list&apos;s order.
</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>この処理を実行します。よろしいですか？
</source>
        <translation>Run the copy now?
</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>実行の確認</source>
        <translation>Confirm Copy</translation>
    </message>
    <message>
        <location line="-70"/>
        <source>プレイリストを作りました: %1</source>
        <translation>Playlist written: %1</translation>
    </message>
    <message>
        <location line="-79"/>
        <source>出力先を更新</source>
        <translation>Update Output Folder</translation>
    </message>
    <message>
        <location line="+121"/>
        <source>「%1」にコピーできるファイルはありません。
</source>
        <translation>Nothing in the list can be copied into “%1”.
</translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>%n 件は同じ名前のファイルが出力先にすでにあるため、そのまま残します。
</source>
        <translation>
            <numerusform>%n file of the same name is already in the output folder and is kept as it is.
</numerusform>
            <numerusform>%n files of the same names are already in the output folder and are kept as they are.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <location line="+16"/>
        <source>%n 件はコピーできません。理由は「実行結果のプレビュー」で確かめられます。
</source>
        <translation>
            <numerusform>%n file cannot be copied; Preview tells why.
</numerusform>
            <numerusform>%n files cannot be copied; Preview tells why.
</numerusform>
        </translation>
    </message>
    <message>
        <location line="-14"/>
        <source>コピーするファイルがないため、実行しませんでした</source>
        <translation>Nothing to copy: the copy was not run</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>「連番を付加してコピー」
</source>
        <translation>Copy with Numbers
</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>%n 件のファイルを「%1」にコピーします。
</source>
        <translation>
            <numerusform>%n file will be copied into “%1”.
</numerusform>
            <numerusform>%n files will be copied into “%1”.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+3"/>
        <source>出力先にすでにある同じ名前のファイル %n 件は上書きされます。
</source>
        <translation>
            <numerusform>%n file of the same name already in the output folder will be overwritten.
</numerusform>
            <numerusform>%n files of the same names already in the output folder will be overwritten.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>出力先にすでにある同じ名前のファイル %n 件はそのまま残し、コピーしません。
</source>
        <translation>
            <numerusform>%n file of the same name already in the output folder is kept, and not copied over.
</numerusform>
            <numerusform>%n files of the same names already in the output folder are kept, and not copied over.
</numerusform>
        </translation>
    </message>
    <message>
        <location line="+9"/>
        <source>この処理は、ファイルの個数やサイズにより、非常に時間がかかる場合があります。
</source>
        <translation>This can take a long time, depending on the number and size of the files.
</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>コピーを実行しませんでした: %1</source>
        <translation>Nothing was copied: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先を更新しました (コピー %1 件、名前を変更 %2 件、削除 %3 件) → %4</source>
        <translation>Output folder updated (%1 copied, %2 renamed, %3 deleted) → %4</translation>
    </message>
    <message numerus="yes">
        <location line="+6"/>
        <source>%n 件をコピーしました → %1</source>
        <translation>
            <numerusform>Copied %n file → %1</numerusform>
            <numerusform>Copied %n files → %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>（%n 件は失敗）</source>
        <translation>
            <numerusform> (%n failed)</numerusform>
            <numerusform> (%n failed)</numerusform>
        </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>（中止）</source>
        <translation> (cancelled)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>直前のコピーを取り消す</source>
        <translation>Undo Last Copy</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>コピーしたファイルを削除しています…</source>
        <translation>Removing the copied files…</translation>
    </message>
    <message numerus="yes">
        <location line="+10"/>
        <source>%n 件のコピーを取り消しました</source>
        <translation>
            <numerusform>Took back %n copy</numerusform>
            <numerusform>Took back %n copies</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source>（%n 件は残っています）</source>
        <translation>
            <numerusform> (%n left in place)</numerusform>
            <numerusform> (%n left in place)</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/app/Unit1Help.cpp" line="+10"/>
        <source>はじめにお読み下さい</source>
        <translation>Read Me First</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>ﾍﾙﾌﾟの表示</source>
        <translation>Help</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>「%1」を開けませんでした。
開くためのプログラムがこのデスクトップに見つかりません。</source>
        <translation>Could not open “%1”.
This desktop has no program to open it with.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>「%1」を開けませんでした。</source>
        <translation>Could not open “%1”.</translation>
    </message>
    <message>
        <location filename="../src/app/Unit1Preview.cpp" line="+12"/>
        <source>%1 編集 → 連番書式設定の「機器」で選び直して下さい。</source>
        <translation>%1 Choose another under Device in Edit → Numbering Format.</translation>
    </message>
</context>
<context>
    <name>sortena::TPreviewDlg</name>
    <message>
        <location filename="../src/app/Preview.cpp" line="+11"/>
        <source>実行結果のプレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>問題のある行だけ表示(&amp;F)</source>
        <translation>Show &amp;problem rows only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先の更新として表示(&amp;U)</source>
        <translation>Show as an &amp;Update of the Output Folder</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>連番を付加してコピーを実行(&amp;R)</source>
        <translation>&amp;Copy with Numbers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ソルテナ（選択範囲のみ出力） (&amp;S)</source>
        <translation>Copy &amp;Selected Only</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>出力先を更新(&amp;D)</source>
        <translation>Up&amp;date Output Folder</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>出力先: %1</source>
        <translation>Output folder: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&#x3000;(%1)</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>上書きの禁止が解除されています。出力先ディレクトリにある同じ名前のファイルは上書きされます。</source>
        <translation>Overwrite protection is off: files of the same name in the output folder will be overwritten.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1&#x3000;%2&#x3000;%3</source>
        <comment>the preview&apos;s counts: all, to be copied, with problems</comment>
        <translation>%1, %2, %3</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <location line="+6"/>
        <source>全 %n 件</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="-5"/>
        <source>コピーされる %n 件</source>
        <translation>
            <numerusform>%n to be copied</numerusform>
            <numerusform>%n to be copied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>問題のある %n 件</source>
        <translation>
            <numerusform>%n with a problem</numerusform>
            <numerusform>%n with problems</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1&#x3000;%2</source>
        <comment>the preview&apos;s counts of an update: all, what it does</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <location line="+2"/>
        <source> ほか %n 件</source>
        <translation>
            <numerusform> and %n more</numerusform>
            <numerusform> and %n more</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&#x3000;削除するコピー: %1</source>
        <translation>, copies to delete: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>ファイルを調べています…</source>
        <translation>Checking the files…</translation>
    </message>
</context>
<context>
    <name>sortena::TSetCateDlg</name>
    <message>
        <location filename="../src/app/SetCate.cpp" line="+23"/>
        <source>カテゴリ設定ダイアログ</source>
        <translation>Set Category</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>カテゴリ</source>
        <translation>Category</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>カテゴリに次の文字は使えません。
,   \   /   :   *   ?   &quot;   &lt;   &gt;   |   と制御文字
別のカテゴリを入力して下さい。</source>
        <translation>A category cannot contain these characters:
,   \   /   :   *   ?   &quot;   &lt;   &gt;   |   and control characters
Please enter another category.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>カテゴリ設定</source>
        <translation>Set Category</translation>
    </message>
</context>
<context>
    <name>sortena::TSetFmtDlg</name>
    <message>
        <location filename="../src/app/SetFmt.cpp" line="+99"/>
        <source>書式設定ダイアログ</source>
        <translation>Numbering Format</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>書式情報</source>
        <translation>Format</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>接頭語</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>接尾語</source>
        <translation>Suffix</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>連番桁数</source>
        <translation>Digits</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>連番初期値</source>
        <translation>Start at</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+12"/>
        <source>プレビュー</source>
        <translation>Sample</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>連番をカテゴリごとに振り直す</source>
        <translation>Restart the numbers for each category</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>プレイリストも作る</source>
        <translation>Also write a playlist</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+21"/>
        <source>機器</source>
        <translation>Device</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>機器で再生できる形式</source>
        <translation>Formats the device plays</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+264"/>
        <source>すべて</source>
        <translation>all</translation>
    </message>
    <message>
        <location line="-263"/>
        <source>拡張子をコンマで区切って (mp3,m4a,wma)。ほかの形式の曲は変換します (ffmpeg)</source>
        <translation>Extensions separated by commas (mp3,m4a,wma); songs in other formats are converted (ffmpeg)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>変換先</source>
        <translation>Convert to</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>画像を合わせる大きさ</source>
        <translation>Fit pictures to</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>そのまま</source>
        <translation>as they are</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>幅x高さ (1920x1080): 写真を向きを正して縮小し、JPEG にします</source>
        <translation>Width x height (1920x1080): photos are turned upright, scaled down and made JPEGs</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>機器の設定 (フォルダの大きさ、名前、読める形式) をコピーに使います</source>
        <translation>Uses the device’s profile (folder size, names, formats it plays) for the copies</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1フォルダの最大ファイル数</source>
        <translation>Most files in a folder</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>制限なし</source>
        <translation>No limit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>コピーを 01、02 … のフォルダにこの数ずつ分けます。0 は制限なし</source>
        <translation>Puts this many copies into each of the folders 01, 02, …; 0 for no limit</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>コピーのタグ</source>
        <translation>Tags of the copies</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>トラック番号をリストの順に</source>
        <translation>Track numbers in list order</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>タイトルの前に番号</source>
        <translation>Number before the title</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>ID3v2.3 で書く</source>
        <translation>Write ID3v2.3</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+208"/>
        <source>MP3 のタグを ID3v2.3 で書き、ID3v1.1 も添えます (古い機器向け)</source>
        <translation>Writes MP3 tags as ID3v2.3, with an ID3v1.1 tag beside them (for older devices)</translation>
    </message>
    <message>
        <location line="-158"/>
        <source>接頭語に使えない文字があります (,  \  /  :  *  ?  &quot;  &lt;  &gt;  |  と制御文字)。</source>
        <translation>The prefix holds a character that cannot be used (,  \  /  :  *  ?  &quot;  &lt;  &gt;  |  and control characters).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>接尾語に使えない文字があります (,  \  /  :  *  ?  &quot;  &lt;  &gt;  |  と制御文字)。</source>
        <translation>The suffix holds a character that cannot be used (,  \  /  :  *  ?  &quot;  &lt;  &gt;  |  and control characters).</translation>
    </message>
    <message>
        <location line="+148"/>
        <source>機器 (%1) の設定です</source>
        <translation>Set by the device (%1)</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>機器で再生できる形式は、拡張子をコンマで区切って入力して下さい (mp3,m4a,wma)。</source>
        <translation>Enter the formats the device plays as extensions separated by commas (mp3,m4a,wma).</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>画像を合わせる大きさは、幅x高さで入力して下さい (1920x1080)。空にすると画像はそのままです。</source>
        <translation>Enter the size to fit pictures to as width x height (1920x1080). Left empty, pictures are copied as they are.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>接頭語に次の文字は使えません。
,   \   /   :   *   ?   &quot;   &lt;   &gt;   |   と制御文字
別の文字を入力して下さい。</source>
        <translation>A prefix cannot contain these characters:
,   \   /   :   *   ?   &quot;   &lt;   &gt;   |   and control characters
Please enter other characters.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>接尾語に次の文字は使えません。
,   \   /   :   *   ?   &quot;   &lt;   &gt;   |   と制御文字
別の文字を入力して下さい。</source>
        <translation>A suffix cannot contain these characters:
,   \   /   :   *   ?   &quot;   &lt;   &gt;   |   and control characters
Please enter other characters.</translation>
    </message>
    <message>
        <location line="-21"/>
        <location line="+7"/>
        <location line="+17"/>
        <source>書式設定</source>
        <translation>Numbering Format</translation>
    </message>
</context>
<context>
    <name>sortena::TVerDlg</name>
    <message>
        <location filename="../src/app/Ver.cpp" line="+71"/>
        <source>バージョン情報</source>
        <translation>About Sortena</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>ソルテナ version. %1 </source>
        <translation>Sortena version %1 </translation>
    </message>
    <message>
        <location line="+14"/>
        <source>並べた順に連番を付けてコピーするツール
Copyright (c) 2026 the sortena developers
MIT ライセンス（下の利用条件をご覧下さい）</source>
        <translation>Copies files numbered in the order you set
Copyright (c) 2026 the sortena developers
MIT License (see the terms below)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
