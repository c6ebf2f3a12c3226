<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Texts</name>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>文件或目录不存在</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>文件系统为只读</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>不是目录</source>
        <translation>Not a folder</translation>
    </message>
    <message>
        <source>是一个目录</source>
        <translation>Is a folder</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>系统打开的文件过多</source>
        <translation>Too many open files in the system</translation>
    </message>
    <message>
        <source>完成：%1 → %2 张，%3 页，%4 秒</source>
        <translation>Done: %1 → images: %2, pages: %3, %4 s</translation>
    </message>
    <message>
        <source>保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>已停止：%1</source>
        <translation>Stopped: %1</translation>
    </message>
    <message>
        <source>失败：%1 · %2</source>
        <translation>Failed: %1 · %2</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>开始扫描；目录链接不递归跟随，重复选择的文件只处理一次。</source>
        <translation>Scan started; links to folders are not followed, and a file chosen more than once is converted only once.</translation>
    </message>
    <message>
        <source>扫描完成，共 %1 个文档，其中分片 %2/%3 有 %4 个。</source>
        <translation>Scan finished. Documents found: %1, in shard %2/%3: %4.</translation>
    </message>
    <message>
        <source>扫描完成，共 %1 个文档。</source>
        <translation>Scan finished. Documents found: %1.</translation>
    </message>
    <message>
        <source>成功 %1 个，失败 %2 个，输出 %3 张图片</source>
        <translation>Succeeded: %1, failed: %2, images written: %3</translation>
    </message>
    <message>
        <source>批次结束：成功 %1，失败 %2，输出 %3 张。可通过 CSV 报告查看失败原因。</source>
        <translation>Batch finished. Succeeded: %1, failed: %2, images written: %3. The CSV report gives the reasons for the failures.</translation>
    </message>
    <message>
        <source>批次结束：成功 %1，失败 %2，输出 %3 张。</source>
        <translation>Batch finished. Succeeded: %1, failed: %2, images written: %3.</translation>
    </message>
    <message>
        <source>未找到符合格式筛选条件的文档</source>
        <translation>No document matches the format filter</translation>
    </message>
    <message>
        <source>未找到可处理文档，请检查路径、子目录和格式筛选。</source>
        <translation>No document to convert was found; check the paths, the subfolder setting and the format filter.</translation>
    </message>
    <message>
        <source>已保留完成的图片，当前未完成的临时输出已清理</source>
        <translation>Finished images were kept; the unfinished output was cleaned up</translation>
    </message>
    <message>
        <source>任务已停止；已完成的结果保留。</source>
        <translation>The task was stopped; finished results were kept.</translation>
    </message>
    <message>
        <source>任务异常：%1</source>
        <translation>Task failed: %1</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>扫描中</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>处理中</source>
        <translation>Converting</translation>
    </message>
    <message>
        <source>停止中</source>
        <translation>Stopping</translation>
    </message>
    <message>
        <source>无文档</source>
        <translation>No documents</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>任务异常</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>无法创建报告 %1</source>
        <translation>Cannot create the report %1</translation>
    </message>
    <message>
        <source>写入报告 %1</source>
        <translation>Cannot write the report %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>名称后缀不能包含路径分隔符或文件名禁用字符。</source>
        <translation>The name suffix cannot contain path separators or characters that file names do not allow.</translation>
    </message>
    <message>
        <source>LibreOffice程序路径不存在，请重新选择或清空以自动查找。</source>
        <translation>The LibreOffice program path does not exist; choose it again, or clear it to have it found automatically.</translation>
    </message>
    <message>
        <source>浏览器程序路径不存在，请重新选择或清空以自动查找。</source>
        <translation>The browser program path does not exist; choose it again, or clear it to have it found automatically.</translation>
    </message>
    <message>
        <source>当前图片库未启用 WebP 编码，请选择 PNG 或 JPEG。</source>
        <translation>WebP encoding is not available in this build; choose PNG or JPEG.</translation>
    </message>
    <message>
        <source>请先输入、选择或拖入待处理的文档 / 文件夹。</source>
        <translation>Type, choose or drop the documents or folders to convert first.</translation>
    </message>
    <message>
        <source>请选择保存目录。</source>
        <translation>Choose a destination folder.</translation>
    </message>
    <message>
        <source>所有输入路径均不存在，请检查后重试。</source>
        <translation>None of the source paths exists; check them and try again.</translation>
    </message>
    <message>
        <source>未找到 LibreOffice 的 Python 接口（python3-uno），每个 Office 文档将单独启动 LibreOffice。</source>
        <translation>LibreOffice&apos;s Python interface (python3-uno) was not found; LibreOffice will be started anew for each Office document.</translation>
    </message>
    <message>
        <source>LibreOffice 未能以常驻方式启动，本批次的 Office 文档将各自启动 LibreOffice。</source>
        <translation>LibreOffice could not be kept running; it will be started anew for each Office document of this batch.</translation>
    </message>
    <message>
        <source>无法读取报告 %1</source>
        <translation>Cannot read the report %1</translation>
    </message>
    <message>
        <source>报告的引号后有多余的字符</source>
        <translation>Extra characters after a closing quote in the report</translation>
    </message>
    <message>
        <source>报告中的引号没有结束</source>
        <translation>A quote in the report is never closed</translation>
    </message>
    <message>
        <source>无法读取文件夹 %1</source>
        <translation>Cannot read the folder %1</translation>
    </message>
    <message>
        <source>不是本程序的转换报告（表头不符）：%1</source>
        <translation>Not a conversion report of this program (the header does not match): %1</translation>
    </message>
    <message>
        <source>报告第 %1 行的列数不符：%2</source>
        <translation>Row %1 of the report has the wrong number of columns: %2</translation>
    </message>
    <message>
        <source>路径不存在，已忽略：%1</source>
        <translation>Path not found, ignored: %1</translation>
    </message>
    <message>
        <source>无法读取目录 %1：%2</source>
        <translation>Cannot read the folder %1: %2</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>已检查 %1 个文件，找到 %2 个文档</source>
        <translation>Files checked: %1, documents found: %2</translation>
    </message>
    <message>
        <source>已停止当前文档</source>
        <translation>The current document was stopped</translation>
    </message>
    <message>
        <source>超过单文件时限 %1 秒，可提高时限或设为 0 后重试。</source>
        <translation>The time limit per document (%1 s) was exceeded; raise the limit or set it to 0 and try again.</translation>
    </message>
    <message>
        <source>文档转换进程异常退出（代码 %1），可能是文档损坏或资源不足。</source>
        <translation>The conversion process ended abnormally (code %1); the document may be damaged or resources may have run out.</translation>
    </message>
    <message>
        <source>%1 · LibreOffice 正在启动</source>
        <translation>%1 · Starting LibreOffice</translation>
    </message>
    <message>
        <source>文档转换进程强制结束后 %1 秒仍未退出，已不再等待，继续下一个文档。</source>
        <translation>The conversion process was still running %1 s after it was killed; going on with the next document without waiting for it.</translation>
    </message>
    <message>
        <source>支持的文档 (%1);;所有文件 (*)</source>
        <translation>Supported documents (%1);;All files (*)</translation>
    </message>
    <message>
        <source>转换引擎未生成有效文档。</source>
        <translation>The conversion engine did not produce a valid document.</translation>
    </message>
    <message>
        <source>转换引擎进程强制结束后 %1 秒仍未退出，已不再等待。</source>
        <translation>The conversion engine was still running %1 s after it was killed; no longer waiting for it.</translation>
    </message>
    <message>
        <source>背景颜色格式不正确，应为 #rrggbb。</source>
        <translation>Invalid background color; use the form #rrggbb.</translation>
    </message>
    <message>
        <source>、</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>选项 %1 的值必须是以下之一：%2。</source>
        <translation>Option %1 must be one of: %2.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须在 %2 到 %3 之间。</source>
        <translation>Option %1 must be between %2 and %3.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是布尔值。</source>
        <translation>Option %1 must be true or false.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是整数。</source>
        <translation>Option %1 must be a whole number.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是数字。</source>
        <translation>Option %1 must be a number.</translation>
    </message>
    <message>
        <source>选项 %1 的值必须是文本。</source>
        <translation>Option %1 must be text.</translation>
    </message>
    <message>
        <source>选项必须是 JSON 对象。</source>
        <translation>The options must be a JSON object.</translation>
    </message>
    <message>
        <source>未知的选项：%1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>页码范围格式不正确。示例：1-5,8,10-；留空表示全部页。</source>
        <translation>Invalid page range. Example: 1-5,8,10- (leave it empty for all pages).</translation>
    </message>
    <message>
        <source>页码区间的结束页不能小于开始页。</source>
        <translation>A page range cannot end before its first page.</translation>
    </message>
    <message>
        <source>未知的纸张尺寸：%1</source>
        <translation>Unknown paper size: %1</translation>
    </message>
    <message>
        <source>多路径必须是字符串数组，或用英文分号分隔。</source>
        <translation>Multiple paths must be an array of strings or separated by semicolons.</translation>
    </message>
    <message>
        <source>无法监听结束信号</source>
        <translation>Cannot watch for termination signals</translation>
    </message>
    <message>
        <source>无法创建临时目录 %1</source>
        <translation>Cannot create the temporary folder %1</translation>
    </message>
    <message>
        <source>Qt 平台插件 %1</source>
        <translation>Qt platform plugin %1</translation>
    </message>
    <message>
        <source>无法启动</source>
        <translation>Cannot start</translation>
    </message>
    <message>
        <source>Microsoft Word: %1 不是自动化对象。</source>
        <translation>Microsoft Word: %1 is not an automation object.</translation>
    </message>
    <message>
        <source>Microsoft Word: Documents.Open 没有返回文档。</source>
        <translation>Microsoft Word: Documents.Open returned no document.</translation>
    </message>
    <message>
        <source>Microsoft Word 引擎需要 Windows 的 COM 自动化支持；请改用 LibreOffice 或内置 DOCX 引擎。</source>
        <translation>The Microsoft Word engine needs COM automation on Windows; use LibreOffice or the built-in DOCX engine instead.</translation>
    </message>
    <message>
        <source>DOCX 压缩包已损坏：%1 解压后的数据多于压缩包记录的大小。</source>
        <translation>The DOCX archive is damaged: %1 unpacks to more data than the archive records.</translation>
    </message>
    <message>
        <source>无法创建图片文件 %1</source>
        <translation>Cannot create the image file %1</translation>
    </message>
    <message>
        <source>无法写入图片文件 %1</source>
        <translation>Cannot write the image file %1</translation>
    </message>
    <message>
        <source>DOCX 没有有效的正文。</source>
        <translation>The DOCX has no valid body.</translation>
    </message>
    <message>
        <source>DOCX 转换生成的网页过大，请使用 Word 或 LibreOffice 排版引擎。</source>
        <translation>The web page made from the DOCX is too large; use the Word or LibreOffice layout engine.</translation>
    </message>
    <message>
        <source>无法创建网页文件 %1</source>
        <translation>Cannot create the web page file %1</translation>
    </message>
    <message>
        <source>无法写入网页文件 %1</source>
        <translation>Cannot write the web page file %1</translation>
    </message>
    <message>
        <source>DOCX 的关系部件过大，请使用 Word 或 LibreOffice 排版引擎。</source>
        <translation>The relationships part of the DOCX is too large; use the Word or LibreOffice layout engine.</translation>
    </message>
    <message>
        <source>跳过过大的内嵌图片：%1</source>
        <translation>Skipped an embedded picture that is too large: %1</translation>
    </message>
    <message>
        <source>无法创建图片文件夹 %1</source>
        <translation>Cannot create the picture folder %1</translation>
    </message>
    <message>
        <source>DOCX 文件的 %1 含有文档类型声明（DTD），出于安全考虑不予转换。</source>
        <translation>%1 of the DOCX file contains a document type declaration (DTD); for security it is not converted.</translation>
    </message>
    <message>
        <source>DOCX 正文过大，请使用 Word 或 LibreOffice 排版引擎。</source>
        <translation>The DOCX body is too large; use the Word or LibreOffice layout engine.</translation>
    </message>
    <message>
        <source>无法识别文本编码，请在排版参数中指定正确的编码。</source>
        <translation>The text encoding cannot be recognized; choose the right encoding in the layout settings.</translation>
    </message>
    <message>
        <source>读取 %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>HTML 转换需要 Microsoft Edge 或 Google Chrome；可在转换设置中指定浏览器程序。</source>
        <translation>Converting HTML needs Microsoft Edge or Google Chrome; the browser program can be chosen in the conversion settings.</translation>
    </message>
    <message>
        <source>以 root 身份运行：浏览器的沙箱不能在 root 下启用，需关闭沙箱（--no-sandbox）才能启动。</source>
        <translation>Running as root: the browser&apos;s sandbox cannot be enabled under root, so the browser is started without it (--no-sandbox).</translation>
    </message>
    <message>
        <source>写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>浏览器正在排版网页</source>
        <translation>The browser is laying out the web page</translation>
    </message>
    <message>
        <source>网页排版 / %1</source>
        <translation>Web page layout / %1</translation>
    </message>
    <message>
        <source>内置 Office 兼容转换仅支持 DOCX；当前格式请选择 Word 或 LibreOffice。</source>
        <translation>The built-in Office conversion supports DOCX only; choose Word or LibreOffice for this format.</translation>
    </message>
    <message>
        <source>未找到 LibreOffice，请安装后选择 soffice.exe 所在位置。</source>
        <translation>LibreOffice was not found; install it, then choose where soffice.exe is.</translation>
    </message>
    <message>
        <source>此格式需要安装 LibreOffice 或 Microsoft Word（需支持 COM 自动化）。</source>
        <translation>This format needs LibreOffice or Microsoft Word (with COM automation) installed.</translation>
    </message>
    <message>
        <source>此格式需要安装 LibreOffice。</source>
        <translation>This format needs LibreOffice installed.</translation>
    </message>
    <message>
        <source>使用内置 DOCX 兼容排版；复杂页眉页脚、浮动对象及精确分页建议使用 Word/LibreOffice。</source>
        <translation>Using the built-in DOCX layout; for complex headers and footers, floating objects and exact page breaks, Word or LibreOffice is recommended.</translation>
    </message>
    <message>
        <source>内置 DOCX 兼容排版</source>
        <translation>Built-in DOCX layout</translation>
    </message>
    <message>
        <source>LibreOffice 正在排版</source>
        <translation>LibreOffice is laying out the document</translation>
    </message>
    <message>
        <source>LibreOffice 常驻进程在转换该文档时退出，改为单独启动 LibreOffice 重试。%1</source>
        <translation>The running LibreOffice quit while converting this document; retrying with a LibreOffice started for it alone. %1</translation>
    </message>
    <message>
        <source>LibreOffice 未能转换该文件，请检查密码、文件完整性和格式。</source>
        <translation>LibreOffice could not convert the file; check its password, its integrity and its format.</translation>
    </message>
    <message>
        <source>%1 原始排版</source>
        <translation>%1 original layout</translation>
    </message>
    <message>
        <source>文本不是有效的 %1 编码，请手动选择编码后重试。</source>
        <translation>The text is not valid %1; choose the encoding yourself and try again.</translation>
    </message>
    <message>
        <source>无法创建文本排版文件，请检查临时目录空间。</source>
        <translation>Cannot create the text layout file; check the free space in the temporary folder.</translation>
    </message>
    <message>
        <source>纸张可用区域太小，请减小页边距或字号。</source>
        <translation>The printable area of the paper is too small; reduce the page margins or the font size.</translation>
    </message>
    <message>
        <source>文本分页写入失败，可能是磁盘空间不足。</source>
        <translation>Writing the text pages failed; the disk may be full.</translation>
    </message>
    <message>
        <source>文本编码：%1；按 %2 排版</source>
        <translation>Text encoding: %1; laid out on %2</translation>
    </message>
    <message>
        <source>文本排版 · 第 %1 页</source>
        <translation>Text layout · page %1</translation>
    </message>
    <message>
        <source>文本排版 / %1</source>
        <translation>Text layout / %1</translation>
    </message>
    <message>
        <source>Microsoft Word 正在排版</source>
        <translation>Microsoft Word is laying out the document</translation>
    </message>
    <message>
        <source>Word 没有生成 PDF，请检查文件是否损坏或受密码保护。</source>
        <translation>Word produced no PDF; check whether the file is damaged or password-protected.</translation>
    </message>
    <message>
        <source>文档需要的内存超过允许的上限（%1 GB），可能是文档损坏或内容过于复杂。</source>
        <translation>The document needs more memory than the allowed limit (%1 GB); it may be damaged or too complex.</translation>
    </message>
    <message>
        <source>保存并校验输出</source>
        <translation>Saving and checking the output</translation>
    </message>
    <message>
        <source>%1 不支持当前图片宽度，请降低宽度或改用 PNG。</source>
        <translation>%1 does not support the current image width; lower the width or use PNG.</translation>
    </message>
    <message>
        <source>长图将分为 %1 张，每张最多 %2 像素高，内容连续保留。</source>
        <translation>The long image will be split into %1 parts, each at most %2 pixels high; the content continues from one part to the next.</translation>
    </message>
    <message>
        <source>生成长图 · %1%</source>
        <translation>Building the long image · %1%</translation>
    </message>
    <message>
        <source>用户停止了当前文档</source>
        <translation>The current document was stopped by the user</translation>
    </message>
    <message>
        <source>结果记录无效：%1 不是有效的非负整数。</source>
        <translation>Invalid result record: %1 is not a valid non-negative integer.</translation>
    </message>
    <message>
        <source>未知的结果状态：%1</source>
        <translation>Unknown result status: %1</translation>
    </message>
    <message>
        <source>结果记录无效：%1</source>
        <translation>Invalid result record: %1</translation>
    </message>
    <message>
        <source>结果记录无效。</source>
        <translation>Invalid result record.</translation>
    </message>
    <message>
        <source>无法初始化 MuPDF。</source>
        <translation>Cannot initialize MuPDF.</translation>
    </message>
    <message>
        <source>长图完整性校验失败，未发布输出。</source>
        <translation>The long image failed its integrity check; nothing was published.</translation>
    </message>
    <message>
        <source>PNG 写入行数校验失败。</source>
        <translation>The PNG row count check failed.</translation>
    </message>
    <message>
        <source>找不到临时图片文件：%1</source>
        <translation>Temporary image file not found: %1</translation>
    </message>
    <message>
        <source>图片尺寸无效。</source>
        <translation>Invalid image size.</translation>
    </message>
    <message>
        <source>图片尺寸过大。</source>
        <translation>The image is too large.</translation>
    </message>
    <message>
        <source>页面位置超出长图范围，无法拼接。</source>
        <translation>A page lies outside the long image and cannot be joined in.</translation>
    </message>
    <message>
        <source>WebP 编码失败：%1（错误码 %2）</source>
        <translation>WebP encoding failed: %1 (error code %2)</translation>
    </message>
    <message>
        <source>数据库错误：%1</source>
        <translation>Database error: %1</translation>
    </message>
</context>
</TS>
