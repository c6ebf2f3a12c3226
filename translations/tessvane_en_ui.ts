<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Texts</name>
    <message>
        <source>支持 PDF、TXT、Word、HTML 等文档。选择路径后即可开始；详细功能请查看顶部使用说明。</source>
        <translation>Converts PDF, TXT, Word, HTML and more. Choose the paths and press Start; the Guide at the top explains every setting.</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>查看每项参数的用途、操作步骤及实际示例。</source>
        <translation>What each setting does, step by step, with worked examples.</translation>
    </message>
    <message>
        <source>更多工具</source>
        <translation>More tools</translation>
    </message>
    <message>
        <source>在默认浏览器打开Quorvin工具网站。</source>
        <translation>Opens Quorvin&apos;s tools website in your default browser.</translation>
    </message>
    <message>
        <source>BUG反馈</source>
        <translation>Report a bug</translation>
    </message>
    <message>
        <source>在默认浏览器打开反馈工单页面，提交问题或需求。</source>
        <translation>Opens the ticket page in your default browser, to report a problem or ask for a feature.</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>选择界面语言，下次启动 Tessvane 时生效。</source>
        <translation>Choose the interface language; it takes effect the next time Tessvane starts.</translation>
    </message>
    <message>
        <source>界面语言将在下次启动 Tessvane 时切换。</source>
        <translation>The interface language will change the next time Tessvane starts.</translation>
    </message>
    <message>
        <source>无法打开默认浏览器，请检查系统浏览器设置。
%1</source>
        <translation>Could not open the default browser. Please check the browser settings of your system.
%1</translation>
    </message>
    <message>
        <source>参数已恢复默认；输入与保存路径保持不变。</source>
        <translation>Settings restored to their defaults; the source and destination paths are unchanged.</translation>
    </message>
    <message>
        <source>选择长图间隔与外边距背景色</source>
        <translation>Background color of the page gaps and outer margin</translation>
    </message>
    <message>
        <source>PNG · 无损</source>
        <translation>PNG · lossless</translation>
    </message>
    <message>
        <source>JPEG · 通用</source>
        <translation>JPEG · universal</translation>
    </message>
    <message>
        <source>WebP · 轻量</source>
        <translation>WebP · compact</translation>
    </message>
    <message>
        <source>统一宽度</source>
        <translation>Fixed width</translation>
    </message>
    <message>
        <source>按 DPI</source>
        <translation>By DPI</translation>
    </message>
    <message>
        <source>自动识别</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>自动选择</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>内置 DOCX</source>
        <translation>Built-in DOCX</translation>
    </message>
    <message>
        <source>全部支持格式</source>
        <translation>All supported</translation>
    </message>
    <message>
        <source>PDF / 电子书</source>
        <translation>PDF / e-books</translation>
    </message>
    <message>
        <source>文本 / 日志</source>
        <translation>Text / logs</translation>
    </message>
    <message>
        <source>HTML 网页</source>
        <translation>HTML pages</translation>
    </message>
    <message>
        <source>Office 文档</source>
        <translation>Office files</translation>
    </message>
    <message>
        <source>遍历子目录</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>勾选后查找主文件夹的所有层级；例如包含课程/第一章。未勾选只查当前层，目录链接不跟随。</source>
        <translation>When ticked, searches every level below the chosen folders, e.g. Courses/Chapter 1 as well. Unticked, only the folder itself; folder links are never followed.</translation>
    </message>
    <message>
        <source>保持原路径结构</source>
        <translation>Keep folder structure</translation>
    </message>
    <message>
        <source>把子文件夹结构保留到输出目录，例如 资料/课程 → 长图/课程；必须同时启用遍历子目录。</source>
        <translation>Rebuilds the subfolders in the destination, e.g. Files/Courses → Images/Courses. Needs Include subfolders.</translation>
    </message>
    <message>
        <source>图片格式</source>
        <translation>Image format</translation>
    </message>
    <message>
        <source>选择输出图片格式；文字推荐 PNG，分享可选 JPEG。JPEG/WebP 会按格式及内存上限自动分段。</source>
        <translation>Format of the images: PNG for crisp text, JPEG for sharing. JPEG/WebP are split into parts by their format and memory limits.</translation>
    </message>
    <message>
        <source>尺寸方式</source>
        <translation>Sizing</translation>
    </message>
    <message>
        <source>统一宽度适合长图阅读，例如 1200 px；按 DPI 保持纸张尺寸比例，例如 150 DPI。</source>
        <translation>Fixed width suits reading long images, e.g. 1200 px; By DPI keeps the paper sizes in proportion, e.g. 150 DPI.</translation>
    </message>
    <message>
        <source>页面宽度</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>设置每页的像素宽度，例如 1200 或 1600；不含外边距，只在统一宽度模式生效。</source>
        <translation>Width of every page in pixels, e.g. 1200 or 1600, outer margin not included. Used with Fixed width only.</translation>
    </message>
    <message>
        <source>渲染精度</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>按 DPI 模式的渲染精度，例如 150；统一宽度时仅作为 PNG/JPEG 分辨率元数据，不增加实际像素。</source>
        <translation>Rendering resolution for By DPI, e.g. 150. With Fixed width it is only written into PNG/JPEG metadata and adds no pixels.</translation>
    </message>
    <message>
        <source>图片质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>JPEG/WebP 的压缩质量，例如 92；越高文件越大，对 PNG 无效，不能修复原图模糊。</source>
        <translation>Compression quality of JPEG/WebP, e.g. 92. Higher means larger files; no effect on PNG, and it cannot sharpen a blurry source.</translation>
    </message>
    <message>
        <source>页间距</source>
        <translation>Page gap</translation>
    </message>
    <message>
        <source>相邻页面之间的空隙，例如 16；0 为紧密拼接，以最终输出像素计算。</source>
        <translation>Space between neighboring pages in output pixels, e.g. 16; 0 joins them edge to edge.</translation>
    </message>
    <message>
        <source>外边距</source>
        <translation>Outer margin</translation>
    </message>
    <message>
        <source>整幅长图四周的外边距，例如 16；每侧均加此像素数，分段时不重复添加。</source>
        <translation>Margin around the whole long image, e.g. 16 pixels on every side; not repeated on each part.</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>设置页间距和外边距颜色，例如浅灰或白色；不会替换文档纸张颜色。</source>
        <translation>Color of the page gaps and outer margin, e.g. light gray or white; the paper color of the document stays.</translation>
    </message>
    <message>
        <source>分段高度</source>
        <translation>Part height</translation>
    </message>
    <message>
        <source>0 · 不限高</source>
        <translation>0 · no limit</translation>
    </message>
    <message>
        <source>单张图片最大高度，例如 15000；0 不主动限高。格式与内存限制仍有效，分段内容连续但可能跨页。</source>
        <translation>Greatest height of one image, e.g. 15000; 0 sets no limit of its own. Format and memory limits still apply; parts continue one another but may split a page.</translation>
    </message>
    <message>
        <source>图像内存</source>
        <translation>Image memory</translation>
    </message>
    <message>
        <source>限制图像编码缓冲，例如 256 MB；JPEG/WebP 会据此分段，不是整个程序或排版引擎的总内存上限。</source>
        <translation>Limits the image encoding buffer, e.g. 256 MB; JPEG/WebP are split into parts by it. Not a limit on the memory of the whole program or the layout engine.</translation>
    </message>
    <message>
        <source>名称后缀</source>
        <translation>Name suffix</translation>
    </message>
    <message>
        <source>可选，如 _长图</source>
        <translation>Optional, e.g. _long</translation>
    </message>
    <message>
        <source>追加到原文件名，例如 _长图；留空保留原名，重名时自动加数字，无需输入扩展名。</source>
        <translation>Added to the original file name, e.g. _long; leave empty to keep the name. Taken names get a number; no extension needed.</translation>
    </message>
    <message>
        <source>页码范围</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>全部页，如 1-5,8,10-</source>
        <translation>All pages, e.g. 1-5,8,10-</translation>
    </message>
    <message>
        <source>选择输出页码，从 1 开始；如 1-5,8,10-。留空全部页，超出末页截断，没有匹配页则失败。</source>
        <translation>Pages to convert, counted from 1, e.g. 1-5,8,10-. Empty means all pages; pages past the end are dropped, and a document with no matching page fails.</translation>
    </message>
    <message>
        <source>排版纸张</source>
        <translation>Paper</translation>
    </message>
    <message>
        <source>文本、网页和电子书的排版纸张，例如 A4；原 PDF 和 Office 引擎保留文档自己的纸张设置。</source>
        <translation>Paper for laying out text, web pages and e-books, e.g. A4. PDFs and the Office engines keep the paper of the document.</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Orientation</translation>
    </message>
    <message>
        <source>横向纸张</source>
        <translation>Landscape</translation>
    </message>
    <message>
        <source>将排版纸张改为横向，适合宽表格；只影响文本、网页、内置 DOCX 和可重排电子书。</source>
        <translation>Turns the paper to landscape for wide tables; affects text, web pages, built-in DOCX and reflowable e-books only.</translation>
    </message>
    <message>
        <source>页边距</source>
        <translation>Page margins</translation>
    </message>
    <message>
        <source>文本、网页和内置 DOCX 的纸张页边距，例如 15 mm；不同于图片外边距，过大会压缩正文。</source>
        <translation>Paper margins for text, web pages and built-in DOCX, e.g. 15 mm. Not the outer margin of the image; large values squeeze the text.</translation>
    </message>
    <message>
        <source>默认字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>文本及网页默认字体，例如 Microsoft YaHei；网页局部样式可能覆盖，PDF/Office 原字体不修改。</source>
        <translation>Default font of text and web pages, e.g. Microsoft YaHei. Styles of a web page may override it; PDF/Office fonts are left alone.</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Font size</translation>
    </message>
    <message>
        <source>文本、网页默认字号及电子书字号，例如 12 pt；原 PDF 和 Office 排版不受此项影响。</source>
        <translation>Default font size of text, web pages and e-books, e.g. 12 pt; PDF and Office layouts are not affected.</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source> 倍</source>
        <translation> ×</translation>
    </message>
    <message>
        <source>文本及网页默认行距，例如 1.35 倍；较大行距更疏朗，也会增加页数，网页可有自身样式。</source>
        <translation>Default line spacing of text and web pages, e.g. 1.35 ×. More spacing reads more airily but adds pages; web pages may have their own styles.</translation>
    </message>
    <message>
        <source>文本编码</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>TXT/HTML 编码，默认自动；中文乱码可试 GB18030，繁体旧资料可试 Big5，编码错误不会静默丢字。</source>
        <translation>Encoding of TXT/HTML, detected by default. For garbled Chinese try GB18030, for older Traditional Chinese Big5; a wrong encoding never drops characters silently.</translation>
    </message>
    <message>
        <source>文档密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>加密文档时填写</source>
        <translation>For encrypted documents</translation>
    </message>
    <message>
        <source>同批 PDF 或 Word 引擎文档的打开密码；普通文档留空，密码不记忆、不写入报告。</source>
        <translation>Password that opens the PDFs or Word-engine documents of this batch; leave empty for ordinary documents. Never remembered or written to the report.</translation>
    </message>
    <message>
        <source>Office 引擎</source>
        <translation>Office engine</translation>
    </message>
    <message>
        <source>自动优先 Word、再 LibreOffice、最后内置 DOCX；精确排版选 Word/LibreOffice，PPT/XLS 等需 LibreOffice。</source>
        <translation>Automatic tries Word, then LibreOffice, then built-in DOCX. Choose Word/LibreOffice for an exact layout; PPT/XLS and the like need LibreOffice.</translation>
    </message>
    <message>
        <source>自动查找 soffice.exe</source>
        <translation>Auto (soffice.exe)</translation>
    </message>
    <message>
        <source>LibreOffice 可执行程序路径；通常留空，例如 C:\Program Files\LibreOffice\program\soffice.exe。</source>
        <translation>Path of the LibreOffice program, usually left empty, e.g. C:\Program Files\LibreOffice\program\soffice.exe.</translation>
    </message>
    <message>
        <source>浏览器</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>自动查找 Edge / Chrome</source>
        <translation>Auto (Edge / Chrome)</translation>
    </message>
    <message>
        <source>HTML 和内置 DOCX 所需的 msedge.exe 或 chrome.exe；通常留空自动识别，不要填写网页地址。</source>
        <translation>The msedge.exe or chrome.exe that HTML and built-in DOCX need; usually left empty to find it. Not a web address.</translation>
    </message>
    <message>
        <source>网页等待</source>
        <translation>Page wait</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>网页动态内容等待时间，例如 2–5 秒；需登录、点击或滚动才能出现的内容不会自动补全。</source>
        <translation>Time given to dynamic web content to load, e.g. 2–5 s. Content that needs a login, a click or scrolling will not appear.</translation>
    </message>
    <message>
        <source>远程资源</source>
        <translation>Remote content</translation>
    </message>
    <message>
        <source>允许网页联网</source>
        <translation>Allow network access</translation>
    </message>
    <message>
        <source>加载网页远程图片、字体和样式时勾选；默认只处理本地资源，开启后网页可以访问网络。</source>
        <translation>Tick to load remote images, fonts and styles of web pages. By default only local files are used; when ticked, pages can reach the network.</translation>
    </message>
    <message>
        <source>单文件时限</source>
        <translation>Time limit</translation>
    </message>
    <message>
        <source>0 · 不限时</source>
        <translation>0 · no limit</translation>
    </message>
    <message>
        <source>每个文档的处理时限，例如 600 秒；超时记录失败后继续，0 不限时，大文件可提高时限。</source>
        <translation>Time limit per document, e.g. 600 s. A document over time is marked failed and the batch goes on; 0 means no limit. Raise it for large files.</translation>
    </message>
    <message>
        <source>生成报告</source>
        <translation>Write report</translation>
    </message>
    <message>
        <source>保存逐文档 CSV 明细，包括结果和失败原因；例如批量归档后核对，报告自动避开已有同名文件。</source>
        <translation>Saves a CSV conversion report with a line per document, its result and any failure reason, e.g. to check an archived batch. Never replaces an existing file.</translation>
    </message>
    <message>
        <source>完成后打开目录</source>
        <translation>Open folder when done</translation>
    </message>
    <message>
        <source>全部处理结束且有成功结果时，自动打开保存目录；停止或任务异常时不自动打开。</source>
        <translation>Opens the destination folder when the batch has ended with at least one success; not after Stop or a failed batch.</translation>
    </message>
    <message>
        <source>格式筛选</source>
        <translation>File types</translation>
    </message>
    <message>
        <source>筛选本次需要处理的格式，例如只处理 PDF；同样作用于手动选择的文件，不会修改源文件。</source>
        <translation>Which formats this batch converts, e.g. PDF only; applies to files chosen one by one too. Source documents are never changed.</translation>
    </message>
    <message>
        <source>输入或拖入文档 / 文件夹；多个路径用英文分号分隔</source>
        <translation>Type or drop documents / folders; separate several paths with ;</translation>
    </message>
    <message>
        <source>选择待转换文档或文件夹；多路径用英文分号分隔，例如 D:\资料;E:\合同.pdf。拖入替换，Ctrl+拖入追加。</source>
        <translation>Source documents or folders to convert; separate several paths with semicolons, e.g. D:\Files;E:\Contract.pdf. Dropping replaces, Ctrl+drop adds.</translation>
    </message>
    <message>
        <source>输入或拖入保存文件夹；可与源文件位于同一目录</source>
        <translation>Type or drop the destination folder; it may hold the sources</translation>
    </message>
    <message>
        <source>填写一个保存目录，例如 E:\长图；支持拖入文件夹，新目录会自动创建，已有图片不会覆盖。</source>
        <translation>One destination folder, e.g. E:\Images; a folder can be dropped here. A new folder is created; existing images are never overwritten.</translation>
    </message>
    <message>
        <source>选择单个/多个文件或文件夹；也可选择追加以保留当前输入。</source>
        <translation>Choose one or more files or a folder; the Add entries keep what is already there.</translation>
    </message>
    <message>
        <source>选择输出文件夹，例如 E:\长图；不会修改源文档。</source>
        <translation>Choose the destination folder, e.g. E:\Images; source documents are not changed.</translation>
    </message>
    <message>
        <source>按图片输出、排版范围和转换任务切换参数；切换选项卡不会丢失设置。</source>
        <translation>Settings by image output, layout &amp; range, and conversion; switching tabs keeps every setting.</translation>
    </message>
    <message>
        <source>设置图片格式、清晰度、边距、分段和命名。</source>
        <translation>Image format, sharpness, margins, parts and names.</translation>
    </message>
    <message>
        <source>设置选页、文本及网页排版；原始 PDF 和 Office 页面设置保留。</source>
        <translation>Page selection and the layout of text and web pages; PDF and Office page setups are kept.</translation>
    </message>
    <message>
        <source>设置 Office 引擎、网页、筛选、内存和单文件时限。</source>
        <translation>Office engine, web pages, file types, memory and the time limit per document.</translation>
    </message>
    <message>
        <source>选择对应转换程序；例如 soffice.exe、msedge.exe 或 chrome.exe，通常可留空自动查找。</source>
        <translation>Choose the program, e.g. soffice.exe, msedge.exe or chrome.exe; usually left empty to find it.</translation>
    </message>
    <message>
        <source>恢复所有参数默认值；保留源路径与保存路径，处理中不可使用。</source>
        <translation>Restores every setting to its default, keeping the source and destination paths; not while converting.</translation>
    </message>
    <message>
        <source>按当前路径和参数开始批量转换；处理时锁定设置，已有文件自动编号保护。</source>
        <translation>Converts with the current paths and settings; settings are locked meanwhile, and existing files are protected by numbered names.</translation>
    </message>
    <message>
        <source>停止当前任务并清理未完成临时文件；已完成图片保留，结束外部排版可能需要数秒。</source>
        <translation>Stops the batch and removes unfinished temporary files; finished images stay. Ending an external layout engine may take a few seconds.</translation>
    </message>
    <message>
        <source>当前任务阶段；扫描时进度为 0%，处理后显示综合进度，完成后请同时查看失败数。</source>
        <translation>Stage of the batch. Progress shows 0% while scanning, then the overall progress; when done, check the failed count too.</translation>
    </message>
    <message>
        <source>已处理文件和当前文件的综合百分比；100% 表示队列结束，并不代表每个文档都成功。</source>
        <translation>Overall percentage of finished documents and the current one; 100% means the queue has ended, not that every document succeeded.</translation>
    </message>
    <message>
        <source>实时保留最近 200 条日志；红色表示错误、黄色表示提醒。可选择复制，完整结果查看 CSV 报告。</source>
        <translation>The latest 200 log lines, live; red for errors, yellow for warnings. Select to copy; the CSV report has the full results.</translation>
    </message>
    <message>
        <source>打开当前保存目录查看结果；目录不存在时会提示，处理中也可使用。</source>
        <translation>Opens the destination folder to see the results, also while converting; says so when the folder does not exist.</translation>
    </message>
    <message>
        <source>保存当前最多 200 条日志为 TXT；完整逐文档结果请使用生成报告功能。</source>
        <translation>Saves the log (at most 200 lines) as TXT; for full results per document use Write report.</translation>
    </message>
    <message>
        <source>仅清除当前日志显示，不删除图片或 CSV 报告；后续日志继续显示。</source>
        <translation>Clears the log view only; images and CSV reports stay, and new lines keep coming.</translation>
    </message>
    <message>
        <source>路径设置</source>
        <translation>Paths</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>选择文件（可多选）</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>追加文件（可多选）</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>追加文件夹</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>%1；文件选择窗口可按 Ctrl 或 Shift 多选。</source>
        <translation>%1; hold Ctrl or Shift in the file dialog to pick several.</translation>
    </message>
    <message>
        <source>待处理</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>保存到</source>
        <translation>Save to</translation>
    </message>
    <message>
        <source>参数及控制</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>图片输出</source>
        <translation>Image output</translation>
    </message>
    <message>
        <source>排版与范围</source>
        <translation>Layout &amp; range</translation>
    </message>
    <message>
        <source>转换与任务</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>选择%1程序</source>
        <translation>Choose the %1 program</translation>
    </message>
    <message>
        <source>进度及日志</source>
        <translation>Progress &amp; log</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>总进度</source>
        <translation>Overall progress</translation>
    </message>
    <message>
        <source>等待选择文档</source>
        <translation>Waiting for documents</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>打开目录</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>导出日志</source>
        <translation>Export log</translation>
    </message>
    <message>
        <source>清空日志</source>
        <translation>Clear log</translation>
    </message>
    <message>
        <source>选择一个或多个文档</source>
        <translation>Choose one or more documents</translation>
    </message>
    <message>
        <source>选择待处理文件夹</source>
        <translation>Choose a source folder</translation>
    </message>
    <message>
        <source>选择保存目录</source>
        <translation>Choose the destination folder</translation>
    </message>
    <message>
        <source>可执行程序 (*.exe);;所有文件 (*)</source>
        <translation>Programs (*.exe);;All files (*)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>选择转换引擎程序</source>
        <translation>Choose the engine program</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存位置请拖入一个文件夹。</source>
        <translation>Drop one folder as the destination.</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>正在建立任务…</source>
        <translation>Setting up the batch…</translation>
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
        <source>正在停止当前文档并清理临时输出，请稍候…</source>
        <translation>Stopping the current document and removing its temporary output, please wait…</translation>
    </message>
    <message>
        <source>报告已保存：%1</source>
        <translation>Report saved: %1</translation>
    </message>
    <message>
        <source>等待选择保存目录</source>
        <translation>Waiting for a destination folder</translation>
    </message>
    <message>
        <source>准备就绪，点击“开始”转换</source>
        <translation>Ready: press Start to convert</translation>
    </message>
    <message>
        <source>保存目录尚不存在，请先选择目录或开始转换。</source>
        <translation>The destination folder does not exist yet. Choose a folder or start converting first.</translation>
    </message>
    <message>
        <source>无法打开目录：%1</source>
        <translation>Could not open the folder: %1</translation>
    </message>
    <message>
        <source>导出最近 200 条日志</source>
        <translation>Export the latest 200 log lines</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>导出日志失败：%1</source>
        <translation>Could not export the log: %1</translation>
    </message>
    <message>
        <source>%1/%2 个 · %3 · %4</source>
        <translation>%1/%2 · %3 · %4</translation>
    </message>
    <message>
        <source>成功 %1 · 失败 %2 · 输出 %3 张</source>
        <translation>%1 succeeded · %2 failed · %3 images</translation>
    </message>
    <message>
        <source>无法启动：无法连接图形显示（%1）。请在桌面环境中启动 Tessvane，或用 tessvane-batch 在命令行转换文档。</source>
        <translation>Cannot start: could not connect to the display (%1). Start Tessvane from a desktop session, or convert documents on the command line with tessvane-batch.</translation>
    </message>
    <message>
        <source>，</source>
        <comment>between the items of a list</comment>
        <translation>, </translation>
    </message>
    <message>
        <source>无法启动：没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中启动 Tessvane，或用 tessvane-batch 在命令行转换文档。</source>
        <translation>Cannot start: no display is available (DISPLAY is not set). Start Tessvane from a desktop session, or convert documents on the command line with tessvane-batch.</translation>
    </message>
    <message>
        <source>缺少运行依赖：%1
请确认 Qt 5 及其平台插件、MuPDF、libjpeg、libwebp、zlib 等运行库已正确安装或打包。</source>
        <translation>A runtime component is missing: %1
Make sure Qt 5 with its platform plugins, MuPDF, libjpeg, libwebp, zlib and the other runtime libraries are installed or packaged correctly.</translation>
    </message>
    <message>
        <source>Tessvane 因错误而结束：%1</source>
        <translation>Tessvane ended because of an error: %1</translation>
    </message>
    <message>
        <source>使用说明 · %1</source>
        <translation>Guide · %1</translation>
    </message>
    <message>
        <source>完整操作教程，可滚动阅读或选择复制；下方二维码始终显示。</source>
        <translation>The complete guide: scroll to read or select to copy; the codes below always stay in view.</translation>
    </message>
    <message>
        <source>觉得软件不错，打赏一下吧。</source>
        <translation>Like Tessvane? Leave a tip.</translation>
    </message>
    <message>
        <source>BUG反馈，程序定制。</source>
        <translation>Bug reports and custom programs.</translation>
    </message>
    <message>
        <source>二维码暂不可用</source>
        <translation>Code not available</translation>
    </message>
    <message>
        <source>使用手机扫码：%1</source>
        <translation>Scan with your phone: %1</translation>
    </message>
</context>
</TS>
