<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
<context>
    <name>sortena::TMainWnd</name>
    <message>
        <location filename="../src/app/Unit1Edit.cpp" line="+95"/>
        <source>プレイリスト (*.m3u *.m3u8 *.pls)</source>
        <translation>Playlists (*.m3u *.m3u8 *.pls)</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>プレイリスト「%1」: %2</source>
        <translation>Playlist “%1”: %2</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>ファイルの追加</source>
        <translation>Add Files</translation>
    </message>
    <message numerus="yes">
        <location line="+19"/>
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
        <location line="+3"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+25"/>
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
    <name>sortena::TVerDlg</name>
    <message>
        <location filename="../src/app/Ver.cpp" line="+51"/>
        <source>バージョン情報</source>
        <translation>About Sortena</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>ソルテナ version. %1 </source>
        <translation>Sortena version %1 </translation>
    </message>
    <message>
        <location line="+16"/>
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
