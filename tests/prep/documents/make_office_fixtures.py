#!/usr/bin/env python3
"""Writes the .docx and .odt fixtures of the document readers' tests: the
smallest packages Word and Writer open, with paragraphs, a table, a tab, a
line break, a deleted run and the characters "<" and "&" in the text.
posts.xlsx, posts.ods and report.pdf were saved by LibreOffice Calc from
posts.csv and report.csv (see the test)."""
import zipfile

DOCX_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>"""
DOCX_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""
DOCX_DOC = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t>Отчёт о </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>мониторинге</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">Жители Казани обсуждают мост &amp; дороги</w:t></w:r><w:del><w:r><w:delText>удалено</w:delText></w:r></w:del></w:p>
<w:tbl><w:tr><w:tc><w:p><w:r><w:t>price</w:t></w:r><w:r><w:tab/><w:t>&lt; 5</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
<w:p><w:r><w:t>The bridge</w:t><w:br/><w:t>opened in May.</w:t></w:r></w:p>
<w:sectPr/></w:body></w:document>"""

ODT_MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>
<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>"""
ODT_CONTENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2"><office:body><office:text>
<text:h text:outline-level="1">Отчёт о мониторинге</text:h>
<text:p>Жители Казани<text:s text:c="2"/>обсуждают мост &amp; дороги<office:annotation><text:p>комментарий</text:p></office:annotation></text:p>
<table:table><table:table-row><table:table-cell><text:p>price<text:tab/>&lt; 5</text:p></table:table-cell></table:table-row></table:table>
<text:p>The <text:span>bridge</text:span><text:line-break/>opened in May.</text:p>
</office:text></office:body></office:document-content>"""


def write(name, members):
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as z:
        for member, data in members:
            z.writestr(member, data, zipfile.ZIP_STORED if member == "mimetype" else zipfile.ZIP_DEFLATED)


write("report.docx", [("[Content_Types].xml", DOCX_TYPES), ("_rels/.rels", DOCX_RELS), ("word/document.xml", DOCX_DOC)])
write("report.odt", [("mimetype", "application/vnd.oasis.opendocument.text"),
                     ("META-INF/manifest.xml", ODT_MANIFEST), ("content.xml", ODT_CONTENT)])
