<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja_JP">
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
</TS>
