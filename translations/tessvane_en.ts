<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Texts</name>
    <message>
        <source>文档没有可转换的页面，或页码范围超出文档页数。</source>
        <translation>The document has no page to convert, or the page range lies beyond its last page.</translation>
    </message>
    <message>
        <source>第 %1 页尺寸无效。</source>
        <translation>Page %1 has an invalid size.</translation>
    </message>
    <message>
        <source>第 %1 页过小，按当前宽度或 DPI 不足 1 像素，无法转换。</source>
        <translation>Page %1 is too small: at the current width or DPI it is less than 1 pixel, so it cannot be converted.</translation>
    </message>
    <message>
        <source>单页尺寸过大，请降低输出宽度或 DPI。</source>
        <translation>A page is too large; lower the output width or DPI.</translation>
    </message>
    <message>
        <source>读取页面 · %1/%2</source>
        <translation>Reading pages · %1/%2</translation>
    </message>
    <message>
        <source>长图总宽度超过 32768 像素，请减小宽度或外边距。</source>
        <translation>The long image would be wider than 32768 pixels; reduce the width or the outer margin.</translation>
    </message>
    <message>
        <source>保存目录可用空间不足。</source>
        <translation>Not enough free space in the destination folder.</translation>
    </message>
    <message>
        <source>渲染页面 · %1/%2</source>
        <translation>Rendering pages · %1/%2</translation>
    </message>
    <message>
        <source>文档有密码，请在排版参数中填写正确的文档密码。</source>
        <translation>The document is password-protected; enter the right password in the layout settings.</translation>
    </message>
    <message>
        <source>长图完整性校验失败，未发布输出。</source>
        <translation>The long image failed its integrity check; nothing was published.</translation>
    </message>
</context>
</TS>
